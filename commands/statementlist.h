// Statement lists inside control structures: reading the statements of a
// body line by line, and running a list with the debugger's retry and the
// structure's own error code. The handler reads and runs its top-level
// list the same way.
#ifndef DZ_COMMANDS_STATEMENTLIST_H
#define DZ_COMMANDS_STATEMENTLIST_H

#include <cstdint>
#include <string>

#include "interpreter/scanner.h"  // cmd_skipword, cmd_tokenis
#include "interpreter/types.h"

class DzChunk;
class DzExpression;
class DzScanner;
class DzStatement;
class DzValueHolder;
class DzVariableRef;
struct DzKeywordEntry;

// What the next token of a body is.
enum DzBodyToken {
  BT_STATEMENT = 0,  // a command word or an identifier: a statement begins
  BT_STRUCTURE = 1,  // end, else, then, case, default, catch, finally
  BT_EOL = 2,        // end of line or ";" (not consumed)
  BT_EOF = 3,        // end of the script
  BT_ERROR = 4,      // the scanner failed (its error is recorded)
  BT_OTHER = 5,      // a number, an operator, a quoted string ...
};

// Reads the next token of a body and classifies it. For BT_STRUCTURE the
// entry is the structure word's row (type TT_END, TT_ELSE ...); for
// BT_STATEMENT it is the command's row, or none for a handler call.
DzBodyToken cmd_nextbodytoken(DzScanner &sp, const DzKeywordEntry *&te);

// The parse-error codes of one structure's body.
struct DzBodyErrors {
  uint16_t eof;        // the script ends after a line end of the body
  uint16_t scan;       // the scanner fails
  uint16_t notaword;   // a line begins with something that is no word
  uint16_t statement;  // a statement of the body fails to parse
};

// cmd_nextbodytoken passing over line ends: never BT_EOL. BT_ERROR means
// the error (errors.eof or errors.scan) is already recorded.
DzBodyToken cmd_nextlinetoken(DzScanner &sp, const DzKeywordEntry *&te,
                              const DzBodyErrors &errors);

// Parses the statement lines of a body, appending each statement at tail
// (the list's empty end; it moves on to the last one's next), up to the
// first structure word.
// PS_NORMAL at a structure word (te its row), PS_EOF at the end of the
// script, PS_ERROR after recording one of errors.
DzParseStatus cmd_parsebody(DzScanner &sp, DzStatement **&tail,
                            const DzBodyErrors &errors,
                            const DzKeywordEntry *&te);

// Records code at the end found where a structure's own end belongs (the
// end of the block around it), and remarks for the report which structure
// opened at line misses its "end <word>". Answers PS_ERROR.
DzParseStatus cmd_unclosed(DzScanner &sp, uint16_t code, const char *word,
                           uint16_t line);

// Makes and parses the statement whose word was just read by
// cmd_nextbodytoken, one block deeper than the statement around it. None
// when the parse failed (the node is deleted; the caller records its own
// error code), also when the block nests too deep (parse error 2).
DzStatement *cmd_parsestatement(DzScanner &sp, const DzKeywordEntry *te);

// Whether evaluating e changes nothing (so it may run before the operand to
// its left, or once where it would run twice): texts, numbers, variables
// and the operators over them.
bool cmd_sideeffectfree(DzExpression *e);

// Reads chunks separated by commas or "and", with parse errors suppressed:
// when the list cannot be read the scanner goes back and targets stays
// empty. With a stop word the list ends before that word.
void cmd_parsetargets(DzScanner &sp, DzChunk *&targets,
                      const char *stopword = nullptr);

// Reads the "into", "after" or "before" that may follow a value, into prep:
// 0 (nothing read) when the statement ends or goes on with anything else.
// PS_ERROR on a scan error or, recording error, on another preposition.
DzParseStatus cmd_parsedestprep(DzScanner &sp, uint16_t error, uint16_t &prep);

// The variable a name resolves to in the handler being parsed, made a
// local of the handler when nothing resolves it. None for a constant or
// outside a handler. The caller owns the node.
DzVariableRef *cmd_resolvevar(DzScanner &sp, DzSlice name);
// The same without making a new local: none when the name is unknown.
DzVariableRef *cmd_findvar(DzScanner &sp, DzSlice name);

// Runs a list from head with the holder of the running handler. Returns
// ES_NORMAL at the end of the list or when Dzexitall stops it, ES_ERROR
// after recording errcode at line, column (errcode 0: neither the
// debugger's retry nor an error of the structure's own), and any other
// status of a statement unchanged.
DzExecStatus cmd_runlist(DzValueHolder &ep, DzStatement *head, uint16_t errcode,
                         uint16_t line, uint16_t column);

// Clears the attention word unless one of its conditions still holds:
// the slow ways of lists and loops call it once they have tested them.
void cmd_lowerattention();

// The debugger's retry of a failed evaluation: true when the debugger is
// active and asks to try again.
bool cmd_retry(DzValueHolder &ep, uint16_t errcode, uint16_t line,
               uint16_t column);
// Parses an optional expression (scr_parseexp with single false) without
// recording errors: false, with e none and the scanner back where it was,
// when no expression follows.
bool cmd_tryexp(DzScanner &sp, bool lists, DzExpression *&e);
// Evaluates e into h, with the debugger's retries; false after recording
// errcode.
bool cmd_evalretry(DzValueHolder &ep, DzExpression *e, DzValueHolder &h,
                   uint16_t errcode, uint16_t line, uint16_t column);

// A value counts as true when its text is "true" in any case.
bool cmd_istrue(DzValueHolder &ep);
// Whether the result is empty (a number or an array is not).
bool cmd_resultisempty();

// Evaluates e into ep and copies its text into out (empty for an array);
// false when there is no e or it fails.
bool cmd_evaltext(DzExpression *e, DzValueHolder &ep, std::string &out);
// The text of e's value, evaluated in a holder of its own in ep's context;
// false when there is no e, it fails or it is an array.
bool cmd_evalowntext(DzExpression *e, DzValueHolder &ep, std::string &out);

#endif
