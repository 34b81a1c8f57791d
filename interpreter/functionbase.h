// Shared evaluation helpers of the built-in function nodes: reading a
// parameter as a number or an integer without the holder's own error codes,
// so that each function records only the codes it owns.
#ifndef DZ_INTERPRETER_FUNCTIONBASE_H
#define DZ_INTERPRETER_FUNCTIONBASE_H

#include <cstdint>

class DzExpression;
class DzValueHolder;

// Evaluates e into ep and gives its value as a number: a text is converted
// (an empty text is 0). False, with nothing recorded here, when the
// evaluation fails, the value is an array or the text is no number; the
// caller records its own code. The holder keeps the value.
bool util_eval_real(DzExpression *e, DzValueHolder &ep, double &d);

// A number rounded half away from zero and held to the signed 32-bit range
// (NaN gives 0).
int32_t util_round_to_int32(double d);

// The holder's value as a number without evaluating anything: a text is
// converted (empty is 0); false for an array or a text that is no number.
bool util_holder_real(DzValueHolder &ep, double &d);

#endif
