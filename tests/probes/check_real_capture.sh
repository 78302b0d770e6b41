#!/usr/bin/env bash
# Has Debian's ffprobe read what the real-capture test left in FOLDER: the clip
# must be H.264 in yuv420p, 8 seconds long, of the screenshot's size.
# Exits 77 (skipped) when there is nothing to read: ffmpeg.exe was not built.
set -euo pipefail
folder=$1
shot=$folder/scr_desktop.jpg
clip=$folder/vd_desktop.mp4
if [ ! -f "$shot" ] && [ ! -f "$clip" ]; then
  echo "nothing captured in $folder: ffmpeg.exe is not built (scripts/build-ffmpeg-win.sh)"
  exit 77
fi

probe() { ffprobe -v error -select_streams v:0 -show_entries "$1" -of default=noprint_wrappers=1 "$2"; }
failed=0
expect() { # expect WHAT ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then echo "ok: $1 = $2"; else echo "FAILED: $1 is '$2', expected '$3'"; failed=1; fi
}

shot_size=$(probe stream=width,height "$shot" | tr '\n' ' ')
clip_stream=$(probe stream=codec_name,profile,pix_fmt,width,height "$clip")
clip_format=$(probe format=format_name,duration "$clip")
field() { sed -n "s/^$1=//p" <<<"$2"; }

expect "clip codec" "$(field codec_name "$clip_stream")" h264
expect "clip pixel format" "$(field pix_fmt "$clip_stream")" yuv420p
expect "clip size" "$(probe stream=width,height "$clip" | tr '\n' ' ')" "$shot_size"
expect "clip container" "$(field format_name "$clip_format")" "mov,mp4,m4a,3gp,3g2,mj2"
duration=$(field duration "$clip_format")
# -t 8 cuts at the first frame at or past 8 s: at 30 fps that is less than one frame more.
expect "clip duration 8 s" "$(awk -v d="$duration" 'BEGIN { print (d >= 7.9 && d <= 8.2) ? "yes" : "no (" d " s)" }')" yes
# Every frame decodes without a complaint.
decoded=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of default=noprint_wrappers=1:nokey=1 "$clip" 2>&1)
expect "clip decodes cleanly" "$(grep -qxE '[1-9][0-9]*' <<<"$decoded" && echo yes || echo "no: $decoded")" yes
exit $failed
