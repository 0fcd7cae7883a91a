// What std::terminate says before it aborts, in a build with the C++ library
// linked in: the exception's type as the compiler names it, and its what().
// The library's own handler demangles the name first, which links its 40 KiB
// demangler into the executable (all of it resident while the game plays) for
// a message no game should ever print. This one is the library's default
// handler by name (__cxxabiv1::__terminate_handler, which the library defines
// in an object of its own, so its own is never linked); std::set_terminate
// still replaces it.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

[[noreturn]] void say_and_abort()
{
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
        try {
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "  what():  %s\n", e.what());
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}

}  // namespace

namespace __cxxabiv1 {

std::terminate_handler __terminate_handler = say_and_abort;

}  // namespace __cxxabiv1
