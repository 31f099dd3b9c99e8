# Effect groups of the default disc: "art/effects/scripts.fx".
#
# A group is "begin <name>", its lines, "end".  "play <template>" starts one
# particle system; on the same line "at emitter", "at joint <name>" ("bip01 "
# is put before it, '_' reads as a space; "ascend <speed>" climbs toward the
# root), "on ball", then "delay", "layer", "offset", "offsetx/y/z",
# "offsetxyz", "ground", "infront", "light", "linger_start", "linger_end".
# "terrain <names>" ... "end" limits the plays between them to those terrains.
# Group names are looked up exactly as the game spells them, in lower case.

# ---- contacts with the ball and between players --------------------------------

begin ball_impact
play impact_flash at emitter
play spark_small at emitter
play impact_ring at emitter ground
end

begin tackle_impact
play spark_burst at joint spine1 offset 0.2
play impact_flash at joint spine1
play star_burst at joint head delay 0.05
end

begin tackle_react
play star_burst at joint head
play dust_puff at emitter ground
end

begin slide_tackle_trail
play dust_trail at joint l_foot ground
play dust_trail at joint r_foot ground delay 0.1
end

begin pull_head_out
play dust_puff at joint head
play turf_chunks at joint head
end

begin shell_ricochet
play spark_small at emitter
play impact_flash at emitter
end

# ---- footing: landings, stops and turf -----------------------------------------

begin landing
play dust_puff at emitter ground
end

begin landing_feet
play dust_puff at joint l_foot ground
play dust_puff at joint r_foot ground
end

begin bomb_landing
play dust_puff at emitter ground
play impact_ring at emitter ground
play chip_chunks at emitter ground
end

begin stop
play dust_puff at joint l_foot ground
play dust_puff at joint r_foot ground delay 0.05
end

begin divot
terrain grass bluegrass
play turf_chunks at emitter ground
end
terrain concrete blueconcrete wood metal rubber
play chip_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin nibbet_goal_hi_0_dust
play dust_puff at emitter ground
play dust_trail at emitter ground
end

# ---- the terrains --------------------------------------------------------------
# One group per terrain the stadiums set: what a foot kicks up from it.

begin grass
terrain grass
play turf_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin bluegrass
terrain bluegrass
play turf_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin concrete
terrain concrete
play chip_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin blueconcrete
terrain blueconcrete
play chip_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin wood
terrain wood
play chip_chunks at emitter ground
end
play dust_puff at emitter ground
end

begin metal
terrain metal
play spark_small at emitter ground
end
play dust_puff at emitter ground
end

begin rubber
terrain rubber
play dust_puff at emitter ground
end
play dust_puff at emitter ground
end

# ---- turbo bursts --------------------------------------------------------------
# The characters' own bursts (<effects name>_<burst>_grass) and the shared one
# (_<burst>_grass) that stands in for a character without its own.

begin footy_burst
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
end

begin _footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
end

begin vantor_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin fennet_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin hulgar_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin clango_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin belmo_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin querra_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin nibbet_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin skelvin_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin grumbo_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin pokko_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

begin superteam_footy_burst_grass
play dust_puff at joint l_foot ground
play dust_trail at joint r_foot ground
play windup_glow at joint spine1 delay 0.05
end

# ---- wind-ups, shots and passes ------------------------------------------------

begin ball_shot_windup
play windup_glow on ball
end

begin ball_pass_windup
play windup_glow on ball
end

begin ball_sts_windup
play sts_flames at joint spine1
play windup_glow on ball
end

begin shoot_to_score_windup
play sts_flames at joint spine1
play windup_glow on ball delay 0.2
end

begin shoot_to_score_jump
play dust_puff at emitter ground
play impact_ring at emitter ground
end

begin ball_shot
play shot_streak on ball
play spark_small on ball
end

begin ball_shot_onetimer
play shot_streak on ball
play impact_flash on ball
end

begin ball_shot_perfect
play shot_streak on ball
play star_burst on ball
play impact_flash on ball
end

begin ball_shot_perfect_glow
play perfect_glow on ball
end

begin ball_pass_perfect
play shot_streak on ball
play spark_small on ball
end

begin ball_pass_perfect_glow
play perfect_glow on ball
end

begin shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin shoot_to_score_hyper
play sts_blast on ball
play sts_flames on ball
play perfect_glow on ball
play light_pulse on ball light
end

# ---- goalkeepers' catches and saves --------------------------------------------

begin goalie_catch
play catch_glow on ball
play spark_small on ball
end

begin perfect_shot_catch
play catch_glow on ball
play star_burst on ball
play impact_ring on ball
end

begin goalie_deflect
play spark_burst on ball
play impact_flash on ball
end

begin shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
end

# ---- captains' super shots -----------------------------------------------------
# Per team: the shot, the keeper's catch of it and the captain's aura.

begin fennet_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin fennet_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin fennet_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin hulgar_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin hulgar_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin hulgar_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin belmo_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin belmo_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin belmo_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin vantor_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin vantor_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin vantor_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin querra_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin querra_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin querra_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin skelvin_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin skelvin_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin skelvin_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin grumbo_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin grumbo_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin grumbo_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin pokko_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin pokko_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin pokko_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

begin derivev_shoot_to_score_shot
play sts_blast on ball
play perfect_glow on ball
play light_pulse on ball light
end

begin derivev_shoot_to_score_catch
play sts_blast on ball
play catch_glow on ball
play star_burst on ball
end

begin derivev_captain_sts_effect
play sts_flames at joint spine1
play windup_glow at joint r_hand
play windup_glow at joint l_hand
end

# ---- power-ups on players ------------------------------------------------------

begin star
play star_twinkle at joint spine1
play star_twinkle at joint head delay 0.1
end

begin mushroom
play mushroom_puff at emitter
play dust_puff at emitter ground
end

begin freeze
play ice_shards at joint spine1
play ice_mist at joint spine1 linger_start 0.2 linger_end 0.9
end

begin unfreeze
play ice_shards at joint spine1
play smoke_puff at joint spine1
end

begin dazed
play dizzy_stars at joint head offset 0.25
end

begin daze
play dizzy_stars at joint head offset 0.25
end

begin electrocution
play electric_crackle at joint spine1 linger_start 0.1 linger_end 0.6
play electric_arc at joint head
end

begin electrocution_explosion
play explosion_core at joint spine1
play smoke_puff at joint spine1 delay 0.1
end

# ---- items: trails' ends, ticks and explosions ---------------------------------

begin green_shell_explode
play spark_burst at emitter
play smoke_puff at emitter
end

begin green_shell_explode_med
play spark_burst at emitter
play impact_flash at emitter
play smoke_puff at emitter
end

begin green_shell_explode_big
play spark_burst at emitter
play explosion_core at emitter
play smoke_puff at emitter
play impact_ring at emitter ground
end

begin red_shell_explode
play spark_burst at emitter
play smoke_puff at emitter
end

begin red_shell_explode_med
play spark_burst at emitter
play impact_flash at emitter
play smoke_puff at emitter
end

begin red_shell_explode_big
play spark_burst at emitter
play explosion_core at emitter
play smoke_puff at emitter
play impact_ring at emitter ground
end

begin quillo_shell_explode
play spark_burst at emitter
play smoke_puff at emitter
end

begin quillo_shell_explode_med
play spark_burst at emitter
play impact_flash at emitter
play smoke_puff at emitter
end

begin quillo_shell_explode_big
play spark_burst at emitter
play explosion_core at emitter
play smoke_puff at emitter
play impact_ring at emitter ground
end

begin freeze_shell_explode
play ice_shards at emitter
play smoke_puff at emitter
end

begin freeze_shell_explode_med
play ice_shards at emitter
play impact_flash at emitter
play smoke_puff at emitter
end

begin freeze_shell_explode_big
play ice_shards at emitter
play explosion_core at emitter
play smoke_puff at emitter
play impact_ring at emitter ground
end

begin banana_explode
play spark_burst at emitter
play smoke_puff at emitter
end

begin banana_explode_med
play spark_burst at emitter
play impact_flash at emitter
play smoke_puff at emitter
end

begin banana_explode_big
play spark_burst at emitter
play explosion_core at emitter
play smoke_puff at emitter
play impact_ring at emitter ground
end

begin blastik_tick
play spark_small at emitter
end

begin blastik_explode_small
play explosion_core at emitter
play explosion_debris at emitter
play smoke_puff at emitter delay 0.1
play light_pulse at emitter light
end

begin blastik_explode_ground_small
play ground_scorch at emitter ground
play dust_puff at emitter ground
end

begin blastik_explode_med
play explosion_core at emitter
play explosion_debris at emitter
play smoke_puff at emitter delay 0.1
play light_pulse at emitter light
end

begin blastik_explode_ground_med
play ground_scorch at emitter ground
play dust_puff at emitter ground
end

begin blastik_explode_big
play explosion_core at emitter
play explosion_debris at emitter
play smoke_puff at emitter delay 0.1
play light_pulse at emitter light
end

begin blastik_explode_ground_big
play ground_scorch at emitter ground
play dust_puff at emitter ground
end

# ---- the chained biter and the boss --------------------------------------------

begin grindel_trail
play dust_trail at emitter ground
end

begin grindel_land
play dust_puff at emitter ground
play turf_chunks at emitter ground
end

begin grindel_bite
play bite_flash at emitter
play star_burst at emitter
end

begin gorath_fire
play fire_breath at joint head
play light_pulse at joint head light
end

begin gorath_land
play dust_puff at emitter ground
play impact_ring at emitter ground
play smoke_puff at emitter ground delay 0.1
end

# ---- the stadium: fences, side-lines, crowd ------------------------------------

begin electric_fence
play fence_glow at emitter
play spark_shower at emitter
play electric_arc at emitter
end

begin electric_fence_nospark
play fence_glow at emitter
play electric_arc at emitter
end

begin electric_fence_character
play fence_glow at emitter
play spark_shower at emitter
play electric_arc at emitter
play light_pulse at emitter light
end

begin explosion_smoke
play explosion_core at emitter
play smoke_puff at emitter
play explosion_debris at emitter
end

begin explosion_fragment_smoke
play smoke_plume at emitter linger_start 0 linger_end 2
end

begin camera_flashes
play camera_flash at emitter infront
play camera_flash at emitter delay 0.2
end

# ---- world objects -------------------------------------------------------------
# A stadium helper named fx_persistent_<group>_<n> plays <group> for good;
# one named fx_goal_<group>_<n> plays <group> when a goal is scored.

begin smoke
play smoke_plume at emitter
end

begin steam
play steam_plume at emitter
end

begin torch
play flame_flicker at emitter
play light_pulse at emitter light
end

begin sparks
play spark_shower at emitter
end

begin fireworks
play firework_burst at emitter
play firework_burst at emitter delay 0.4
play firework_burst at emitter delay 0.8
end

begin confetti
play confetti_rain at emitter
end

begin goalflash
play ground_glow at emitter ground
play light_pulse at emitter light
end

# ---- cut-scenes and screen transitions -----------------------------------------
# Plain groups the scenes and transitions may name.

begin sparkle
play star_twinkle at emitter
end

begin puff
play smoke_puff at emitter
end
