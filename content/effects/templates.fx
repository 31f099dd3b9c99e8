# Particle templates of the default disc: "art/effects/templates.fx".
#
# Each template is "begin <name>", keyword lines, "end".  "model <name>" draws
# a model of "effects/meshes.glg" per particle instead of a quad.  Sizes and
# radii are world units, times seconds, angles degrees; "inheritvelocity" is in
# percent.  Colour lines hold index:value keys over the particle's life (0 at
# birth, 49 at death).  Every particle life stays above zero over its whole
# spread, and every texture is one of art/effects/effects.glt.

# ---- sparks and impacts -------------------------------------------------------

begin spark_burst
fountainmode false
number 14 6
emitter sphere
radius 0.05 0
velocity 3.5 1.5
mass 0.25 0.1
particlelife 0.45 0.2
sizebegin 0.08 0.02
sizeend 0.02 0
texture spark
blendmode additive
red 0:255 49:255
green 0:240 49:150
blue 0:170 49:40
alpha 0:255 30:220 49:0
end

begin spark_shower
fountainlife 0.6
number 40 10
emitter spindle
angle 60 30
tilt 0 360
velocity 2.5 1
mass 0.4 0.1
particlelife 0.5 0.3
sizebegin 0.06 0.02
sizeend 0.01 0
texture spark
blendmode additive
red 0:200 49:120
green 0:220 49:160
blue 0:255 49:255
alpha 0:255 49:0
end

begin spark_small
fountainmode false
number 6 2
emitter hemisphere
velocity 2 0.5
mass 0.2 0
particlelife 0.3 0.1
sizebegin 0.05 0.01
sizeend 0.01 0
texture spark
blendmode additive
red 0:255 49:255
green 0:255 49:200
blue 0:200 49:80
alpha 0:255 49:0
end

begin impact_ring
fountainmode false
number 1 0
emitter circle
particlelife 0.3 0
sizebegin 0.1 0
sizeend 1.2 0.2
texture ring
billboardmode groundboard
blendmode additive
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:255
alpha 0:200 49:0
end

begin impact_flash
fountainmode false
number 1 0
emitter circle
particlelife 0.15 0
sizebegin 0.6 0.1
sizeend 0.9 0
texture flash
blendmode additive
infront false
red 0:255 49:255
green 0:255 49:230
blue 0:255 49:160
alpha 0:255 49:0
end

begin star_burst
fountainmode false
number 8 2
emitter sphere
velocity 1.5 0.5
particlelife 0.6 0.2
rotation 180 90
sizebegin 0.15 0.05
sizeend 0.05 0
texture star
blendmode additive
red 0:255 49:255
green 0:255 49:220
blue 0:200 49:60
alpha 0:255 40:200 49:0
end

# ---- dust, turf and smoke ------------------------------------------------------

begin dust_puff
fountainmode false
number 8 3
emitter hemisphere
radius 0.15 0.05
velocity 0.8 0.4
acceleration -0.8 0
particlelife 0.7 0.3
rotation 40 80
sizebegin 0.25 0.1
sizeend 0.7 0.2
texture dust
red 0:190 49:170
green 0:170 49:150
blue 0:130 49:120
alpha 0:150 49:0
end

begin dust_trail
fountainlife 0.5
number 30 5
emitter circle
radius 0.1 0.05
velocity 0.4 0.2
inheritvelocity 20 10
particlelife 0.6 0.2
sizebegin 0.2 0.05
sizeend 0.5 0.1
texture dust
red 0:180 49:160
green 0:160 49:140
blue 0:120 49:110
alpha 0:140 49:0
end

begin turf_chunks
fountainmode false
number 10 4
emitter spindle
angle 65 20
tilt 0 360
velocity 2.5 1
mass 1 0.2
particlelife 0.8 0.2
rotation 360 180
sizebegin 0.06 0.02
sizeend 0.05 0
texture turf
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:255
alpha 0:255 40:255 49:0
end

begin chip_chunks
fountainmode false
number 8 4
emitter spindle
angle 55 20
tilt 0 360
velocity 2 1
mass 1 0.2
particlelife 0.6 0.2
rotation 360 180
sizebegin 0.04 0.02
sizeend 0.03 0
texture chips
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:255
alpha 0:255 40:255 49:0
end

begin smoke_puff
fountainmode false
number 10 4
emitter sphere
radius 0.2 0.1
velocity 0.6 0.3
mass -0.02 0.01
particlelife 1.4 0.4
rotation 30 60
sizebegin 0.5 0.2
sizeend 1.6 0.4
texture smoke
red 0:120 49:90
green 0:120 49:90
blue 0:120 49:90
alpha 0:180 20:120 49:0
end

begin smoke_plume
fountainforever true
number 6 2
emitter spindle
angle 85 10
tilt 0 360
velocity 0.6 0.2
mass -0.01 0
particlelife 2.5 0.5
rotation 20 40
sizebegin 0.4 0.1
sizeend 1.5 0.3
texture smoke
red 0:110 49:80
green 0:110 49:80
blue 0:110 49:80
alpha 0:0 5:120 49:0
end

begin steam_plume
fountainforever true
number 10 3
emitter spindle
angle 88 4
tilt 0 360
velocity 1.5 0.3
particlelife 1.2 0.3
sizebegin 0.2 0.05
sizeend 0.9 0.2
texture smoke
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:255
alpha 0:0 4:140 49:0
end

# ---- fire and explosions -------------------------------------------------------

begin fire_burst
fountainmode false
number 16 6
emitter sphere
radius 0.1 0.05
velocity 2 1
acceleration -2 0
particlelife 0.6 0.2
rotation 90 90
sizebegin 0.4 0.1
sizeend 0.9 0.2
texture fire
blendmode additive
red 0:255 49:200
green 0:220 25:120 49:20
blue 0:120 25:20 49:0
alpha 0:255 49:0
end

begin fire_breath
fountainforever true
number 50 10
emitter spindle
angle 0 20
tilt 0 20
velocity 6 1.5
inheritvelocity 100 0
particlelife 0.5 0.15
rotation 120 120
sizebegin 0.2 0.05
sizeend 1 0.3
texture fire
blendmode additive
red 0:255 49:180
green 0:230 20:140 49:30
blue 0:140 20:30 49:0
alpha 0:255 35:180 49:0
end

begin flame_flicker
fountainforever true
number 12 3
emitter circle
radius 0.08 0.04
velocity 0.8 0.2
particlelife 0.6 0.2
sizebegin 0.3 0.05
sizeend 0.1 0.05
texture flame_sheet
texturenumframes 4
particlefps 12 4
blendmode additive
red 0:255 49:255
green 0:220 49:120
blue 0:120 49:20
alpha 0:220 49:0
end

begin explosion_core
fountainmode false
number 6 2
emitter sphere
radius 0.2 0.1
velocity 1.5 0.5
particlelife 0.5 0.2
rotation 60 120
sizebegin 0.8 0.2
sizeend 2.2 0.4
texture fire
blendmode additive
red 0:255 49:255
green 0:255 20:160 49:40
blue 0:200 20:40 49:0
alpha 0:255 49:0
end

begin explosion_debris
fountainmode false
number 14 6
emitter spindle
angle 60 40
tilt 0 360
velocity 5 2
mass 1 0.3
particlelife 1 0.3
rotation 400 200
sizebegin 0.08 0.04
sizeend 0.06 0.02
texture chips
model box
meshlighting true
red 0:120 49:60
green 0:110 49:60
blue 0:100 49:60
alpha 0:255 40:255 49:0
end

begin ground_scorch
fountainmode false
number 1 0
emitter circle
particlelife 1.5 0
sizebegin 1 0.2
sizeend 1.8 0.2
texture smoke
billboardmode groundboard
red 0:40 49:40
green 0:30 49:30
blue 0:20 49:20
alpha 0:200 49:0
end

# ---- ice, electricity, power-ups -----------------------------------------------

begin ice_shards
fountainmode false
number 16 6
emitter sphere
radius 0.3 0.1
velocity 2 1
mass 0.6 0.2
particlelife 0.8 0.3
rotation 300 200
sizebegin 0.12 0.04
sizeend 0.06 0.02
texture ice
model shard
meshlighting true
blendmode additive
red 0:220 49:160
green 0:240 49:200
blue 0:255 49:255
alpha 0:255 40:200 49:0
end

begin ice_mist
fountainforever true
number 12 4
emitter sphere
radius 0.4 0.1
velocity 0.2 0.1
particlelife 1 0.3
rotation 20 40
sizebegin 0.3 0.1
sizeend 0.6 0.1
texture smoke
follow true
red 0:200 49:180
green 0:230 49:220
blue 0:255 49:255
alpha 0:0 10:90 49:0
end

begin electric_arc
fountainmode false
number 10 4
emitter sphere
radius 0.3 0.1
velocity 1 0.5
particlelife 0.25 0.1
rotation 720 360
sizebegin 0.3 0.1
sizeend 0.1 0.05
texture bolt
blendmode additive
red 0:180 49:120
green 0:200 49:160
blue 0:255 49:255
alpha 0:255 49:0
end

# The glow that carries a fence patch: it emits for a second, so the patch
# shows that long and fades over its last fifth of a second.
begin fence_glow
fountainlife 1.0
number 12 4
emitter sphere
radius 0.2 0.1
velocity 0.3 0.2
particlelife 0.3 0.1
sizebegin 0.25 0.1
sizeend 0.05 0.02
texture bolt
blendmode additive
red 0:120 49:60
green 0:160 49:90
blue 0:255 49:200
alpha 0:160 49:0
end

begin electric_crackle
fountainforever true
number 30 8
emitter sphere
radius 0.5 0.2
velocity 0.5 0.3
particlelife 0.15 0.06
rotation 720 360
sizebegin 0.25 0.1
sizeend 0.05 0
texture bolt
blendmode additive
follow true
red 0:200 49:140
green 0:220 49:180
blue 0:255 49:255
alpha 0:255 49:0
end

begin star_twinkle
fountainforever true
number 20 6
emitter sphere
radius 0.5 0.2
velocity 0.5 0.2
particlelife 0.6 0.2
rotation 180 120
sizebegin 0.12 0.04
sizeend 0.02 0
texture star
blendmode additive
red 0:255 49:255
green 0:255 49:220
blue 0:160 49:40
alpha 0:255 49:0
end

begin dizzy_stars
fountainforever true
number 4 0
emitter circle
radius 0.25 0
velocity 0.3 0
particlelife 1 0
rotation 90 0
sizebegin 0.12 0
sizeend 0.12 0
texture star
follow true
blendmode additive
red 0:255 49:255
green 0:255 49:255
blue 0:120 49:120
alpha 0:0 5:255 44:255 49:0
end

begin mushroom_puff
fountainlife 0.8
number 25 5
emitter sphere
radius 0.4 0.1
velocity 0.6 0.2
particlelife 0.5 0.2
sizebegin 0.2 0.05
sizeend 0.4 0.1
texture glow
blendmode additive
red 0:255 49:255
green 0:120 49:60
blue 0:200 49:255
alpha 0:200 49:0
end

begin bite_flash
fountainmode false
number 5 2
emitter hemisphere
velocity 1 0.5
particlelife 0.3 0.1
sizebegin 0.3 0.1
sizeend 0.5 0.1
texture flash
blendmode additive
red 0:255 49:255
green 0:80 49:40
blue 0:40 49:0
alpha 0:255 49:0
end

# ---- ball shots, wind-ups and trails -------------------------------------------

begin windup_glow
fountainforever true
number 20 5
emitter sphere
radius 0.25 0.05
velocity 0.4 0.2
acceleration -1 0
particlelife 0.4 0.1
sizebegin 0.15 0.05
sizeend 0.05 0
texture glow
blendmode additive
red 0:255 49:255
green 0:255 49:180
blue 0:255 49:60
alpha 0:0 10:200 49:0
end

begin perfect_glow
fountainforever true
number 40 10
emitter sphere
radius 0.1 0.05
velocity 0.2 0.1
inheritvelocity 30 10
particlelife 0.35 0.1
sizebegin 0.35 0.05
sizeend 0.1 0.05
texture glow
blendmode additive
red 0:255 49:255
green 0:255 49:200
blue 0:140 49:20
alpha 0:220 49:0
end

begin shot_streak
fountainmode false
number 6 2
emitter spindle
angle 10 10
tilt 0 40
velocity 5 2
inheritvelocity 50 0
particlelife 0.3 0.1
sizebegin 0.3 0.1
sizeend 0.1 0
texture streak
blendmode additive
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:200
alpha 0:200 49:0
end

begin sts_flames
fountainforever true
number 60 10
emitter sphere
radius 0.4 0.1
velocity 1.2 0.4
acceleration 1 0
particlelife 0.5 0.2
rotation 90 90
sizebegin 0.3 0.1
sizeend 0.7 0.2
texture fire
blendmode additive
red 0:255 49:200
green 0:200 49:40
blue 0:80 49:0
alpha 0:255 49:0
end

begin sts_blast
fountainmode false
number 30 10
emitter sphere
radius 0.2 0.1
velocity 5 2
acceleration -4 0
particlelife 0.7 0.2
rotation 180 180
sizebegin 0.5 0.2
sizeend 1.2 0.3
texture fire
blendmode additive
red 0:255 49:255
green 0:240 49:80
blue 0:160 49:0
alpha 0:255 49:0
end

begin catch_glow
fountainmode false
number 3 1
emitter circle
particlelife 0.3 0.1
sizebegin 0.6 0.1
sizeend 1 0.2
texture glow
blendmode additive
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:200
alpha 0:200 49:0
end

# ---- stadium, crowd and goals --------------------------------------------------

begin camera_flash
fountainmode false
number 1 0
emitter circle
particlelife 0.12 0.04
sizebegin 0.8 0.2
sizeend 0.4 0.1
texture flash
blendmode additive
red 0:255 49:255
green 0:255 49:255
blue 0:255 49:255
alpha 0:255 49:0
end

begin firework_burst
fountainmode false
number 40 10
emitter sphere
velocity 4 1
mass 0.15 0.05
acceleration -1 0
particlelife 1.2 0.4
sizebegin 0.12 0.04
sizeend 0.04 0
texture spark
blendmode additive
red 0:255 25:255 49:255
green 0:255 25:120 49:40
blue 0:255 25:200 49:60
alpha 0:255 35:220 49:0
end

begin confetti_rain
fountainlife 3
number 60 20
emitter circle
radius 3 1
velocity 0.5 0.3
mass 0.03 0.01
particlelife 3 1
rotation 360 360
sizebegin 0.08 0.03
sizeend 0.08 0.03
texture chips
red 0:255 16:80 33:255 49:120
green 0:80 16:255 33:220 49:120
blue 0:120 16:80 33:40 49:255
alpha 0:255 44:255 49:0
end

begin ground_glow
fountainmode false
number 1 0
emitter circle
particlelife 0.8 0
sizebegin 2 0
sizeend 3 0
texture glow
billboardmode groundboard
blendmode additive
red 0:255 49:255
green 0:255 49:200
blue 0:200 49:80
alpha 0:220 49:0
end

begin light_pulse
fountainmode false
number 1 0
emitter circle
particlelife 0.4 0.1
sizebegin 2 0.5
sizeend 1 0.2
texture glow
blendmode additive
red 0:255 49:255
green 0:200 49:120
blue 0:120 49:40
alpha 0:255 49:0
end
