# Decodes image files with Pillow (XPM with ImageMagick) for the codec tests: for the n-th file
# named after the output folder, writes <folder>/<n>.rgba holding
# "<width> <height>\n" and the RGBA bytes of its first frame (of frame k
# when the name ends in "#k"). Files Pillow cannot read get no output.
import os
import subprocess
import sys

from PIL import Image

out = sys.argv[1]
for n, name in enumerate(sys.argv[2:]):
    frame = 0
    if '#' in name:
        name, frame = name.rsplit('#', 1)
        frame = int(frame)
    try:
        if name.endswith('.xpm'):
            # Pillow 9 loses the colours of XPM files: ImageMagick reads them.
            size = subprocess.run(['/usr/bin/identify', '-format', '%w %h',
                                   name], capture_output=True, check=True)
            rgba = subprocess.run(['/usr/bin/convert', name, '-depth', '8',
                                   'rgba:-'], capture_output=True, check=True)
            with open(os.path.join(out, '%d.rgba' % n), 'wb') as f:
                f.write(size.stdout + b'\n' + rgba.stdout)
            continue
        im = Image.open(name)
        im.seek(frame)
        im.load()
        if im.mode.startswith('I'):
            # 16-bit grey: the high byte of each sample.
            if name.endswith('.pgm'):
                data = bytes(v * 255 // 65535 for v in im.getdata())
            else:
                data = bytes(min(255, max(0, v >> 8)) for v in im.getdata())
            im = Image.frombytes('L', im.size, data)
        im = im.convert('RGBA')
        with open(os.path.join(out, '%d.rgba' % n), 'wb') as f:
            f.write(b'%d %d\n' % im.size + im.tobytes())
    except Exception:
        pass
