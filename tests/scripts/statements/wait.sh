# wait.dz waits at least 0.2 + 0.2 + 0.2 + 0.1 seconds plus two waits of
# 20 ticks; only the lower bound is checked.
start=$(date +%s%N)
dz wait.dz
end=$(date +%s%N)
elapsed=$(( (end - start) / 1000000 ))
[ "$elapsed" -ge 1300 ] || echo "waited only $elapsed ms"
