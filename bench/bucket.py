# The bucket fill benchmark's twin: makes the test pictures (a serpentine
# maze of walls that one region winds through, with scattered dots, at
# 1000 x 750, 2000 x 1500 and 4000 x 3000) as PPM files when asked, and
# times Pillow's flood fill of the region from the top-left corner of each.
#   python3 bench/bucket.py make DIR
#   python3 bench/bucket.py time FILE... [--reps N]
import sys
import time

from PIL import Image, ImageDraw

SIZES = [(1000, 750), (2000, 1500), (4000, 3000)]


def make1(path, W, H):
    im = Image.new('RGB', (W, H), (240, 240, 240))
    d = ImageDraw.Draw(im)
    # Walls every 16 pixels with a gap at alternate ends, so the region
    # winds up and down the whole width; dots leave holes in it.
    for i, x in enumerate(range(12, W, 16)):
        if i % 2:
            d.rectangle([x, 24, x + 3, H - 1], fill=(20, 20, 120))
        else:
            d.rectangle([x, 0, x + 3, H - 25], fill=(20, 20, 120))
    for k in range(W * H // 600):
        x = (k * 7919) % W
        y = (k * 104729) % H
        if x < 8 and y < 8:
            continue  # the fill starts at the corner
        d.rectangle([x, y, x + 1, y + 1], fill=(200, 30, 30))
    im.save(path)


def make(folder):
    for w, h in SIZES:
        make1('%s/maze-%dx%d.ppm' % (folder, w, h), w, h)


def timefill(paths, reps):
    for path in paths:
        pic = Image.open(path).convert('RGB')
        best = 1e30
        for _ in range(reps):
            im = pic.copy()
            t0 = time.perf_counter()
            ImageDraw.floodfill(im, (0, 0), (255, 255, 0))
            best = min(best, (time.perf_counter() - t0) * 1000)
        w, h = pic.size
        print('%dx%d %.1f %.2f' % (w, h, best, best * 1e6 / (w * h)))


if sys.argv[1] == 'make':
    make(sys.argv[2])
else:
    args = sys.argv[2:]
    reps = 3
    if '--reps' in args:
        i = args.index('--reps')
        reps = int(args[i + 1])
        del args[i:i + 2]
    timefill(args, reps)
