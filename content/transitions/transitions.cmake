# The screen transitions' files, included by content/CMakeLists.txt: the
# textures (md_glt, transitions.txt) and the double ball's models (md_glg,
# double_ball.txt), skeleton and animation (md_sanimtool, double_ball.rig).
# transitions.fx goes to the discs as it stands.
set(MD_TRANSITIONS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/transitions)
set(MD_TRANSITIONS_OUT ${MD_GENERATED}/art/transitions)
add_custom_command(
  OUTPUT ${MD_TRANSITIONS_OUT}/transitions.glt
  COMMAND md_glt --recipe ${MD_TRANSITIONS_SOURCE}/transitions.txt --out ${MD_TRANSITIONS_OUT}/transitions.glt
  DEPENDS md_glt ${MD_TRANSITIONS_SOURCE}/transitions.txt
  COMMENT "Writing the transitions' textures art/transitions/transitions.glt"
  VERBATIM)
add_custom_command(
  OUTPUT ${MD_TRANSITIONS_OUT}/double_ball.glg
  COMMAND md_glg --recipe ${MD_TRANSITIONS_SOURCE}/double_ball.txt --out ${MD_TRANSITIONS_OUT}/double_ball.glg
  DEPENDS md_glg ${MD_TRANSITIONS_SOURCE}/double_ball.txt
  COMMENT "Writing the double ball's models art/transitions/double_ball.glg"
  VERBATIM)
add_custom_command(
  OUTPUT ${MD_TRANSITIONS_OUT}/double_ball.shier ${MD_TRANSITIONS_OUT}/double_ball.sanim
  COMMAND md_sanimtool --rig ${MD_TRANSITIONS_SOURCE}/double_ball.rig
          --shier ${MD_TRANSITIONS_OUT}/double_ball.shier --sanim ${MD_TRANSITIONS_OUT}/double_ball.sanim
  DEPENDS md_sanimtool ${MD_TRANSITIONS_SOURCE}/double_ball.rig
  COMMENT "Writing the double ball's skeleton and animation"
  VERBATIM)
list(APPEND MD_GENERATED_FILES ${MD_TRANSITIONS_OUT}/transitions.glt ${MD_TRANSITIONS_OUT}/double_ball.glg
     ${MD_TRANSITIONS_OUT}/double_ball.shier ${MD_TRANSITIONS_OUT}/double_ball.sanim)
