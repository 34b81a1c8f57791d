// The way one subsystem offers a service to another without the lower one
// naming the higher: the lower layer declares an interface class whose
// virtual operations all have inert bodies (nothing done, nothing found),
// and one slot that always holds an instance of it. The subsystem that
// provides the service derives from the class and installs its instance
// at start-up; until then, and after a reset, the inert base serves, so a
// caller never tests for a missing service.
//
// Service classes keep a trivial (non-virtual) destructor: the slots are
// then built at compile time and may be used by any start-up code.
#ifndef DZ_PLATFORM_SERVICE_H
#define DZ_PLATFORM_SERVICE_H

#include <type_traits>

template <class Service> class DzService {
  static_assert(std::is_trivially_destructible<Service>::value,
                "a service class has a trivial destructor");

public:
  constexpr DzService() : current(&inert) {}
  DzService(const DzService &) = delete;
  DzService &operator=(const DzService &) = delete;

  // The installed service, never none.
  Service *operator->() const { return current; }
  Service &get() const { return *current; }

  // Installs a service; it is not owned and must live as long as it is
  // installed. None puts the inert base back.
  void install(Service *service) {
    current = service != nullptr ? service : &inert;
  }
  // Puts the inert base back.
  void reset() { current = &inert; }
  // Whether that service is the one installed.
  bool installed(const Service *service) const { return current == service; }

private:
  Service inert;
  Service *current;
};

#endif
