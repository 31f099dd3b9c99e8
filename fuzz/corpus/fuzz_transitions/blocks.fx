transition s
 length 1
 modelscale 1 1 0 0
 modelrotate 0 0 1 0 90
 texturerotate 0 0 1 0
 colour 0 0 0 0 0 0 0 255
 screenblur 1
 time decelarate
end
sequence q
 sound a
 early 0.5
 model
  name x
  light
   point 1 2 3 4 5 6 7
  end
 end
 cut_at 0.2
end
