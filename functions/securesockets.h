// TLS for the secure sockets of the platform layer (DzTlsService of
// platform/sockets.h), over the run-time binding of the SSL library. A
// client verifies the peer's chain against the system's authorities and
// those of the sslCertificates property, and the host name of the socket
// by the standard rules (wildcards only as a whole left-most label),
// unless the script opened the socket without verification. A secure
// listener presents the certificate chain and key of the PEM file it was
// given. TLS 1.2 is the oldest version spoken.
#ifndef DZ_FUNCTIONS_SECURESOCKETS_H
#define DZ_FUNCTIONS_SECURESOCKETS_H

#include "platform/globaltable.h"

// Installs the TLS service (a reset step of the functions).
void securesockets_reset();

// The secure sockets' table holds only file-private rows: the last failed
// certificate's text, whether the library is set up, and the contexts kept
// for clients and listeners (a reset frees them).
DZ_GLOBALS_DECLARE(securesockets, DZ_GLOBALS_NONE)

#endif
