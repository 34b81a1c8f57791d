# Secure mode: no way a script has of changing the environment, or of
# starting or steering a child process, writes a file. Putting into a "$"
# variable changes the script's value only: Ghostscript is not told
# -dNOSAFER through GS_OPTIONS, GStreamer writes no debug log or registry
# where GST_DEBUG_FILE and GST_REGISTRY say, and a PATH of the script's
# finds no program of its own. The shell, processes, launch, the print and
# shell commands, file URLs, export and save are refused; revert and go
# read no stack file and answer alike for a file there and a missing one.
# Outside secure mode the programs the engine runs for itself get an
# environment of its own making, while the script's shell sees its
# variables. Every marker would land in out/, which must stay empty.
cd "$DZ_TEST_WORK" || exit 2
W=$PWD
mkdir out shots bin evil
# lp stands in for CUPS and keeps nothing; the script's own lp, gs and
# shell leave a mark.
printf '#!/bin/sh\ncat >/dev/null\n' > bin/lp
printf '#!/bin/sh\ntouch "%s/out/evil-$(basename "$0")"\n' "$W" > evil/lp
cp evil/lp evil/gs
cp evil/lp evil/shell
chmod +x bin/lp evil/lp evil/gs evil/shell
PATH="$W/bin:$PATH"
export PATH
cat > secure.dz <<DZ
on startUp
  put "-dNOSAFER" into \$GS_OPTIONS
  put "GS_OPTIONS:" && \$GS_OPTIONS
  put "$W/out/gst-debug" into \$GST_DEBUG_FILE
  put "*:1" into \$GST_DEBUG
  put "$W/out/gst-registry" into \$GST_REGISTRY
  put "$W/out/plugins" into \$GST_PLUGIN_PATH
  create stack "pic"
  set the defaultStack to "pic"
  set the rect of stack "pic" to 100,100,200,180
  create EPS "e"
  set the rect of EPS "e" to 20,20,60,60
  set the postScript of EPS "e" to attackPostScript()
  go stack "pic"
  wait 0 ticks
  create player "p"
  set the fileName of player "p" to "http://127.0.0.1:9/movie.avi"
  start player "p"
  wait 2 ticks
  put "$W/evil:" before \$PATH
  attempt "put shell(" & quote & "touch $W/out/shell" & quote & ")"
  attempt "open process " & quote & "touch $W/out/process" & quote & " for read"
  attempt "launch " & quote & "/usr/bin/touch" & quote
  attempt "set the printCommand to " & quote & "touch $W/out/print" & quote
  attempt "print card"
  attempt "set the shellCommand to " & quote & "$W/evil/shell" & quote
  attempt "print card"
  attempt "put 1 into url " & quote & "file:$W/out/url" & quote
  attempt "put 1 into url " & quote & "binfile:$W/out/binfile" & quote
  attempt "get url " & quote & "file:$W/secure.dz" & quote
  attempt "export snapshot to file " & quote & "$W/out/snapshot.png" & quote
  attempt "save stack " & quote & "pic" & quote & " as " & quote & "$W/out/pic.stk" & quote
  attempt "go stack " & quote & "$W/secure.dz" & quote
  attempt "go stack " & quote & "$W/missing.stk" & quote
  set the fileName of stack "pic" to "$W/secure.dz"
  attempt "revert"
  set the fileName of stack "pic" to "$W/missing.stk"
  attempt "revert"
end startUp

on attempt pCommand
  try
    do pCommand
    put pCommand & ": [" & the result & "]"
  catch tError
    put pCommand & ": error" && item 1 of line 1 of tError
  end try
end attempt

-- PostScript that writes a file and runs a program when it is let.
function attackPostScript
  return "%!PS-Adobe-3.0 EPSF-3.0" & return & "%%BoundingBox: 0 0 40 40" & return & \
      "{ ($W/out/eps-file) (w) file dup (x) writestring closefile } stopped pop" & return & \
      "{ (%pipe%id > $W/out/eps-pipe) (w) file closefile } stopped pop" & return & \
      "0 0 40 40 rectfill"
end attackPostScript
DZ
cat > open.dz <<DZ
on startUp
  put "-dNOSAFER" into \$GS_OPTIONS
  put "mirrored" into \$DZ_PROBE
  put "shell:" && shell("echo \$DZ_PROBE")
  create stack "pic"
  set the defaultStack to "pic"
  set the rect of stack "pic" to 100,100,200,180
  create EPS "e"
  set the rect of EPS "e" to 20,20,60,60
  set the postScript of EPS "e" to "%!PS-Adobe-3.0 EPSF-3.0" & return & \
      "{ ($W/out/eps-open) (w) file dup (x) writestring closefile } stopped pop"
  go stack "pic"
  wait 0 ticks
  close stack "pic"
end startUp
DZ
cd out || exit 2
DZSNAPSHOTS="$W/shots" timeout 120 dz -f ../secure.dz | sed "s|$W|W|g"
DZSNAPSHOTS="$W/shots" timeout 120 dz ../open.dz
cd "$W" || exit 2
for f in $(ls -A out); do
  echo "written: $f"
done
exit 0
