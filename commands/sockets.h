// Sockets as the scripts see them: the accept command, and the engine's
// side of the socket layer (platform/sockets.h) — its messages go into the
// display's queue, its waits through the display, its sockets into the
// socket table that the housekeeping keeps (interpreter/streamio.h).
//   accept [secure | datagram[s]] [connections] [on] [port] <port>
//          [with] [message] <message> [with | without verification]
//          [with certificate <file>]
// A secure listener presents the certificate chain and private key of the
// PEM file given with "with certificate".
#ifndef DZ_COMMANDS_SOCKETS_H
#define DZ_COMMANDS_SOCKETS_H

#include <cstdint>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

class DzSocket;

enum : uint16_t {
  PE_ACCEPT = 4,                 // the port or the message does not parse
  PE_ACCEPT_VERIFICATION = 259,  // "with" not followed by verification
  EE_ACCEPT = 4,                 // the port or the message does not evaluate
};

class DzAccept : public DzStatement {
public:
  ~DzAccept() override;
  DzParseStatus parse(DzScanner &sp) override;
  DzExecStatus exec(DzValueHolder &ep) override;

  DzExpression *port = nullptr;
  DzExpression *message = nullptr;
  DzExpression *certificate = nullptr;
  bool datagram = false;
  bool secure = false;
  bool verification = false;
};

// Appends a socket to the engine's socket table.
void sockets_append(DzSocket *socket);

// Installs the socket services (the commands' reset step).
void sockets_reset_globals();

extern const DzStatementTable Dzsocketstatements;

#endif
