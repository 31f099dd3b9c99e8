# The screen transitions "art/transitions/transitions.fx": the wipes the match
# presentation starts by (part of) their names.  Keywords and names are read in
# lower case; '#' starts a comment.  The four kinds:
#   colourblend <name> <length> <r g b a> <r g b a> [texture]    channels 0 to 1
#   transition <name> ... end     one textured quad changed by modifiers
#   model <name> ... end          an animated model set over the picture
#   sequence <name> ... end       steps of the kinds above, with sounds and a cut
# (engine/global/src/transitions/*.h describe every line of a block.)

# Fades and flashes.
colourblend fade_to_black  0.5   0 0 0 0   0 0 0 1
colourblend white_flash    0.3   1 1 1 1   1 1 1 0   transitions/flash

# The picture of the first frame, grabbed, fades out over the picture that follows.
transition crossfade
  length 0.5
  texture target/grab_texture
  screengrab
  colour 255 255 255 255   255 255 255 0
end
transition cross_fade
  length 0.5
  texture target/grab_texture
  screengrab
  colour 255 255 255 255   255 255 255 0
end

# The grabbed picture shrinks and spins away, faster and faster.
transition break_glass
  length 0.8
  texture target/grab_texture
  time accelerate
  screengrab
  modelscale 1 1   0 0
  modelrotate 0 0 1   0 270
end

# White in and out, a quarter of a second each, the cut where it is all white.
sequence fade_to_white_and_back
  sound worldsfx_fe_flash
  colourblend 0.25   1 1 1 0   1 1 1 1
  colourblend 0.25   1 1 1 1   1 1 1 0
  cut_at 0.5
end

# Two lit, outlined balls roll in from the sides, cover the screen at the cut
# and roll out again (models, skeleton and animation: transitions/double_ball.*).
sequence double_ball
  model
    name double_ball
    program 3d_pointlit
    texture transitions/ball
    outline
    outline_colour 16 16 16 255
    light
      ambient 110 110 110
      directional -0.4 0.6 1   255 255 240
      scale 0 1
    end
  end
  cut_at 0.5
end
