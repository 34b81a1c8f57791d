# Players, EPS objects, audio clips and video clips with the fields their
# records hold save, read back with their values and save again to the
# same bytes; the file made is a seed of the stack-file fuzz target.
mkdir -p "$DZ_TEST_WORK/media" && cd "$DZ_TEST_WORK/media" || exit 2
python3 - <<'PY'
import struct, wave
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"".join(struct.pack("<h", (i * 37) % 2000 - 1000) for i in range(800)))
w.close()
open("movie.bin", "wb").write(bytes(range(256)) * 3)
open("box.eps", "w").write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 220\n"
                           "%%Pages: 2\n%%Page: 1 1\n0 0 moveto\n%%Page: 2 2\nshowpage\n")
PY
cat > make.dz <<'DZ'
on startUp
  create stack "Media"
  set the defaultStack to "Media"
  create player "movie"
  set the fileName of player "movie" to "movie.avi"
  set the startTime of player "movie" to 100
  set the endTime of player "movie" to 500
  set the playRate of player "movie" to 2.5
  set the callbacks of player "movie" to "100,hello world" & return & "300,bye"
  set the looping of player "movie" to true
  set the showController of player "movie" to true
  create player "plain"
  import EPS from file "box.eps"
  set the prolog of EPS "box.eps" to "/inch {72 mul} def"
  set the angle of EPS "box.eps" to 90
  set the currentPage of EPS "box.eps" to 2
  create EPS "independent"
  set the xScale of EPS "independent" to 0.25
  set the postScript of EPS "independent" to "%!PS" & return & "%%BoundingBox: 0 0 50 60"
  import audioClip from file "tone.wav"
  set the playLoudness of audioClip "tone.wav" to 40
  set the playDestination of audioClip "tone.wav" to "external"
  import videoClip from file "movie.bin"
  set the scale of videoClip "movie.bin" to 0.5
  set the frameRate of videoClip "movie.bin" to 12
  set the dontRefresh of videoClip "movie.bin" to true
  save stack "Media" as $1
  put "saved [" & the result & "]"
  quit
end startUp
DZ
cat > reload.dz <<'DZ'
on startUp
  go stack $1
  set the numberFormat to "0.##########"
  put the fileName of player "movie" && the startTime of player "movie" && \
      the endTime of player "movie" && the playRate of player "movie" && \
      the looping of player "movie" && the showController of player "movie"
  put replaceText(the callbacks of player "movie", return, "|")
  put the startTime of player "plain" & "|" & the endTime of player "plain" & "|" & \
      the playRate of player "plain" & "|" & the fileName of player "plain"
  put the boundingBox of EPS "box.eps" && the size of EPS "box.eps" && \
      the pageCount of EPS "box.eps" && the currentPage of EPS "box.eps" && \
      the angle of EPS "box.eps" && the prolog of EPS "box.eps"
  put the boundingBox of EPS "independent" && the scaleIndependently of EPS "independent" && \
      the xScale of EPS "independent" && the size of EPS "independent"
  put the size of audioClip 1 && the playLoudness of audioClip 1 && \
      the playDestination of audioClip 1 && the short name of audioClip 1
  put the size of videoClip 1 && the scale of videoClip 1 && \
      the frameRate of videoClip 1 && the dontRefresh of videoClip 1
  save stack "Media" as $2
  put "saved again [" & the result & "]"
  quit
end startUp
DZ
dz make.dz first.dz
dz reload.dz first.dz second.dz
cmp first.dz second.dz && echo "the second save is equal to the first"
