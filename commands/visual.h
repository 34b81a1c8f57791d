// The visual command (visual effect): it draws nothing itself but queues
// an effect request that the next card change, or an explicit show of a
// card or object, plays. hide, show and unlock screen read their effects
// with the same node.
#ifndef DZ_COMMANDS_VISUAL_H
#define DZ_COMMANDS_VISUAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/factoryrows.h"
#include "interpreter/statement.h"

// Errors of visual.
enum : uint16_t {
  PE_VISUAL_DIRECTION = 444,  // a second direction
  PE_VISUAL_EFFECT = 448,     // no name, a bad name, an unknown word
  PE_VISUAL_PARAMETER = 471,  // a bad parameter (recorded, skipped)
  EE_VISUAL_EVAL = 623,       // a name, sound or value that fails
};

// visual [effect] name [direction] [[very] speed] [to image]
//        [with sound s] [and name [id] value ...]
class DzVisual : public DzStatement {
public:
  ~DzVisual() override;
  DzParseStatus parse(DzScanner &sp) override;
  // Queues the request; ES_ERROR after error 623 (nothing queued then).
  DzExecStatus exec(DzValueHolder &ep) override;

private:
  struct Parameter {
    std::string name;
    bool isid = false;
    DzExpression *value = nullptr;  // owned
  };
  // The effect words from the scanner on (the words after the name);
  // fromtext: reading the words of an evaluated name, which never parses
  // a sound or parameters and stops at a second direction.
  DzParseStatus parsewords(DzScanner &sp, bool fromtext, uint32_t &kindout,
                           uint32_t &directionout, uint32_t &speedout,
                           uint32_t &imageout);
  DzParseStatus parsewith(DzScanner &sp);

  DzExpression *name = nullptr;   // owned
  DzExpression *sound = nullptr;  // owned; none without one
  std::vector<Parameter> parameters;
  uint32_t kind = 0;
  uint32_t direction = 0;
  uint32_t speed = 32;
  uint32_t image = 38;
};

// Parses the optional effect of hide, show and unlock screen: an optional
// "with", an optional "visual" and the effect. effect stays none when no
// effect follows; PS_ERROR (nothing recorded) when one does not parse.
DzParseStatus cmd_parseeffect(DzScanner &sp, DzVisual *&effect);

extern const DzStatementTable Dzvisualstatements;

#endif
