import sys


def main(n):
    inside = 0
    for y in range(n):
        cy = y * 2 / n - 1
        for x in range(100):
            cx = x * 3 / 100 - 2
            zr = 0.0
            zi = 0.0
            k = 0
            while k < 50 and zr * zr + zi * zi <= 4:
                t = zr * zr - zi * zi + cx
                zi = 2 * zr * zi + cy
                zr = t
                k += 1
            if k == 50:
                inside += 1
    print(inside)


main(int(sys.argv[1]) if len(sys.argv) > 1 else 200)
