# The resolver functions against the system's own answers: getent,
# hostname and /etc/resolv.conf.
cd "$DZ_TEST_WORK" || exit 2
cat > r.dz <<'DZ'
on startUp
  put hostNameToAddress("localhost") into url "file:addresses"
  put hostNameToAddress("localhost:80|id") = hostNameToAddress("localhost")
  put hostAddressToName("127.0.0.1:80") into url "file:name"
  put the hostName into url "file:hostname"
  get the dnsServers
  put it = the result
  put it into url "file:dns"
  put "[" & hostAddressToName("abc") & "]" && the result
  put "[" & hostNameToAddress("") & "]" && the result
  put hostNameToAddress("10.1.2.3")
  put hostAddress("nosock") && "/" && peerAddress("nosock")
end startUp
DZ
dz r.dz
getent ahostsv4 localhost | awk '{print $1}' | sort -u > want
sort -u addresses | cmp -s - want && echo "addresses agree with getent"
[ "$(cat name)" = "$(getent hosts 127.0.0.1 | awk '{print $2}')" ] && echo "name agrees with getent"
[ "$(cat hostname)" = "$(hostname)" ] && echo "host name agrees with hostname"
[ "$(cat dns)" = "$(awk '$1=="nameserver"{print $2}' /etc/resolv.conf)" ] && echo "name servers agree with resolv.conf"
