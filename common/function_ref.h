#pragma once
// FunctionRef<Result(Arguments...)>: a callback handed down one call, usually a lambda. It
// refers to the caller's callable, which outlives the call, and owns nothing: making and
// copying one allocates nothing, which the NMEA reader's framing scan relies on.
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class FunctionRef;

// What FunctionRef<Result(Arguments...)> takes: a callable object, not another FunctionRef
// (that one is copied).
template <class Callable, class Self, class Result, class... Arguments>
concept ReferableCallback = !std::is_same_v<std::remove_cvref_t<Callable>, Self> &&
                            std::is_object_v<std::remove_reference_t<Callable>> &&
                            std::is_invocable_r_v<Result, Callable&, Arguments...>;

template <class Result, class... Arguments>
class FunctionRef<Result(Arguments...)> {
  public:
    // A lambda converts, as it would to a function pointer.
    template <ReferableCallback<FunctionRef, Result, Arguments...> Callable>
    FunctionRef(Callable&& function)
        : callable(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
          call([](void* target, Arguments... arguments) -> Result {
              return (*static_cast<std::remove_reference_t<Callable>*>(target))(
                  std::forward<Arguments>(arguments)...);
          })
    {
    }

    Result operator()(Arguments... arguments) const
    {
        return call(callable, std::forward<Arguments>(arguments)...);
    }

  private:
    void* callable;
    Result (*call)(void* target, Arguments... arguments);
};
