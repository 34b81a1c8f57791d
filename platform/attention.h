// The attention word of running scripts. A statement list and a loop turn
// look at one word instead of every condition that may want a running
// script to look up from its statements: the debugger (tracing,
// breakpoints), a termination request, an interrupting signal, a display's
// queued interrupt key, open sockets to serve, and "exit to top". Only
// while the word is set do they test the conditions themselves.
//
// Each condition is a DzAlert global, which raises the word whenever it
// becomes true (so no writer can forget it); the word is lowered only by
// re-reading all of them (cmd_lowerattention), so a set word may be stale,
// a clear one never is.
#ifndef DZ_PLATFORM_ATTENTION_H
#define DZ_PLATFORM_ATTENTION_H

#include <csignal>
#include <type_traits>

// Nonzero while one of the conditions above may hold (a row of the system
// services' globals). Written by signal handlers.
extern volatile sig_atomic_t Dzattention;

// A condition's value of type T (volatile for a signal handler's flag)
// that raises Dzattention whenever it is given a nonzero value. Reads are
// plain reads of the value.
template <class T> class DzAlert {
public:
  using Value = std::remove_cv_t<T>;

  constexpr DzAlert(Value v = Value()) : value(v) {}
  DzAlert(const DzAlert &o) : value(o.value) {}
  // Sets the value first, then the word: a signal handler's store stays
  // visible to whoever lowers the word after reading the value.
  DzAlert &operator=(Value v) {
    value = v;
    if (v)
      Dzattention = 1;
    return *this;
  }
  DzAlert &operator=(const DzAlert &o) { return *this = (Value)o.value; }
  operator Value() const { return value; }
  DzAlert &operator++() { return *this = (Value)(value + 1); }
  DzAlert &operator--() { return *this = (Value)(value - 1); }
  Value operator++(int) {
    Value old = value;
    *this = (Value)(old + 1);
    return old;
  }
  Value operator--(int) {
    Value old = value;
    *this = (Value)(old - 1);
    return old;
  }

private:
  T value;
};

#endif
