/*
 * Turns an argument count known only at run time into a call of fixed arity. callCdecl gives
 * dispatch one index per allowed count, and the arm that matches has callWith cast the address to
 * that arity and spread the words.
 */
#include "cdecl_call.h"

#include <cstddef>
#include <utility>

namespace kwzrun {
namespace {

static_assert(sizeof(void*) == 4, "commands take 32-bit words; the runner is a 32-bit program");

template <std::size_t... I>
uint32_t callWith(void* function, const uint32_t* args, std::index_sequence<I...>) {
    using Function = uint32_t (*)(decltype(I, uint32_t{})...);
    return reinterpret_cast<Function>(function)(args[I]...);
}

template <std::size_t... N>
uint32_t dispatch(void* function, const uint32_t* args, int argc, std::index_sequence<N...>) {
    // An argc that matches no arm calls nothing and gives this 0.
    uint32_t result = 0;
    // Exactly one arm runs: the one whose arity is argc.
    ((static_cast<int>(N) == argc ? (result = callWith(function, args, std::make_index_sequence<N>{}), true) : false) ||
     ...);
    return result;
}

}  // namespace

uint32_t callCdecl(void* function, const uint32_t* args, int argc) {
    // One more than the limit, because a call with no arguments needs an arm too.
    return dispatch(function, args, argc, std::make_index_sequence<kMaxCallArguments + 1>{});
}

}  // namespace kwzrun
