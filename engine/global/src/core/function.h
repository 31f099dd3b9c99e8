// Function objects: callbacks holding either a plain function pointer or a heap
// copy of any callable, typically a member function bound to its object with
// MemFun and Bind, some arguments fixed and others left to the caller through
// placeholders.
//
// A Function is a value: copying it copies the wrapped callable (one heap block
// per copy), destroying it releases it; copies never share.  Bound objects are
// held as plain pointers and never owned.  Everything here runs on the main
// thread, where the functors come from the main heap.
#pragma once

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/types.h"

#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// Heap category of the functors that Function copies hold.
constexpr const char* TZ_FUNCTOR_CATEGORY = "Core/Function/Functor";
// Alignment of a functor block (at least the functor's own).
constexpr u32 TZ_FUNCTOR_ALIGNMENT = 8;

namespace Detail {
// Reports a call of a Function that holds no target; the call does nothing.
void tzReportEmptyFunctionCall();
}  // namespace Detail

// ---- bound expressions: plain values, copied as they are -------------------------

// Stands for a call argument inside a bound expression: position N of the
// call's arguments (only the first, placeholder0, is in use).
template <int N = 0>
struct Placeholder {};

// The one placeholder of the system: the call's first argument.
inline constexpr Placeholder<> placeholder0{};

// A member-function pointer as a callable: called with an object pointer and
// then the member's arguments, it calls that member on that object (virtual
// members dispatch as usual).
template <typename R, typename MF>
struct MemFunImpl {
  MF mMemFun;

  template <typename C, typename... A>
  R operator()(C* object, A&&... args) const {
    return (object->*mMemFun)(std::forward<A>(args)...);
  }
};

namespace Detail {

// What a bound value becomes in a call: itself, or for a placeholder the
// call's argument at its position.
template <typename T>
struct BoundValue {
  template <typename... A>
  static const T& Get(const T& value, A&...) { return value; }
};

template <int N>
struct BoundValue<Placeholder<N>> {
  template <typename... A>
  static decltype(auto) Get(const Placeholder<N>&, A&... args) {
    static_assert(N < int(sizeof...(A)), "a placeholder beyond the call's arguments");
    return std::get<N>(std::tie(args...));
  }
};

}  // namespace Detail

// A callable with one value bound: calls mFunction(mT0), a placeholder mT0
// taking the call's argument.  Call arguments no placeholder takes are ignored.
template <typename R, typename F, typename T0>
struct BindExp1 {
  F mFunction;
  T0 mT0;

  template <typename... A>
  R operator()(A&&... args) const {
    return static_cast<R>(std::invoke(mFunction, Detail::BoundValue<T0>::Get(mT0, args...)));
  }
};

// The same with two bound values, passed in order: mFunction(mT0, mT1).
template <typename R, typename F, typename T0, typename T1>
struct BindExp2 {
  F mFunction;
  T0 mT0;
  T1 mT1;

  template <typename... A>
  R operator()(A&&... args) const {
    return static_cast<R>(std::invoke(mFunction, Detail::BoundValue<T0>::Get(mT0, args...),
                                      Detail::BoundValue<T1>::Get(mT1, args...)));
  }
};

// A member function as a callable taking its object pointer first.
template <typename R, typename C, typename... A>
MemFunImpl<R, R (C::*)(A...)> MemFun(R (C::*memFun)(A...)) {
  return {memFun};
}
template <typename R, typename C, typename... A>
MemFunImpl<R, R (C::*)(A...) const> MemFun(R (C::*memFun)(A...) const) {
  return {memFun};
}
template <typename R, typename C, typename... A>
MemFunImpl<R, R (C::*)(A...) noexcept> MemFun(R (C::*memFun)(A...) noexcept) {
  return {memFun};
}
template <typename R, typename C, typename... A>
MemFunImpl<R, R (C::*)(A...) const noexcept> MemFun(R (C::*memFun)(A...) const noexcept) {
  return {memFun};
}

// Binds copies of one or two values to a callable; R, the result of the call,
// is given first: Bind<void>(MemFun(&Scene::OnBack), this).  For a MemFun the
// first value is the object.
template <typename R, typename F, typename T0>
BindExp1<R, F, T0> Bind(F function, T0 t0) {
  return {function, t0};
}
template <typename R, typename F, typename T0, typename T1>
BindExp2<R, F, T0, T1> Bind(F function, T0 t0, T1 t1) {
  return {function, t0, t1};
}

// ---- function classes, one per number of call arguments --------------------------

template <typename R, typename... Args>
class NumberedFunction {
public:
  enum Tag {
    EMPTY = 0,           // no target
    FREE_FUNCTION = 1,   // a plain function pointer
    FUNCTOR = 2,         // an owned heap functor
  };

  typedef R (*FreeFunction)(Args...);

  // The interface of a wrapped callable.
  class FunctorBase {
  public:
    virtual ~FunctorBase() = default;
    virtual R operator()(Args... args) = 0;
    // A new heap copy of this functor.
    virtual FunctorBase* Clone() const = 0;
  };

  // A callable of type F held by value.
  template <typename F>
  class FunctorImpl : public FunctorBase {
  public:
    explicit FunctorImpl(const F& functor) : mFunctor(functor) {}

    // A heap functor holding a copy of functor.
    static FunctorBase* Create(const F& functor) {
      return ::new (Allocate()) FunctorImpl(functor);
    }
    R operator()(Args... args) override {
      return static_cast<R>(std::invoke(mFunctor, std::forward<Args>(args)...));
    }
    FunctorBase* Clone() const override { return ::new (Allocate()) FunctorImpl(*this); }

    F mFunctor;

  private:
    static void* Allocate() {
      constexpr u32 alignment = alignof(FunctorImpl) > TZ_FUNCTOR_ALIGNMENT
                                    ? u32(alignof(FunctorImpl)) : TZ_FUNCTOR_ALIGNMENT;
      return TZ_MALLOC(u32(sizeof(FunctorImpl)), alignment, false, TZ_FUNCTOR_CATEGORY);
    }
  };

  // Callables other than the function class itself become functors.
  template <typename F>
  static constexpr bool IsFunctorTarget =
      !std::is_base_of_v<NumberedFunction, std::remove_cvref_t<F>> &&
      std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>;

  // construction and lifetime

  // No target.
  NumberedFunction() : mTag(EMPTY), mFreeFunction(nullptr) {}
  // A plain function pointer; a null one leaves the Function without target.
  NumberedFunction(FreeFunction function)   // NOLINT: converts like a pointer
      : mTag(function ? FREE_FUNCTION : EMPTY), mFreeFunction(function) {}
  // A heap copy of any other callable, typically a bound expression.
  template <typename F>
    requires IsFunctorTarget<F>
  NumberedFunction(const F& callable)       // NOLINT: converts like a pointer
      : mTag(FUNCTOR), mFunctor(FunctorImpl<F>::Create(callable)) {}
  // Copies the content; a functor is cloned, so each copy owns its own.
  NumberedFunction(const NumberedFunction& other) { CopyFrom(other); }
  // Takes other's content; other is left without target.
  NumberedFunction(NumberedFunction&& other) noexcept { TakeFrom(other); }
  // Releases the current content, then copies other's.  Self-assignment
  // leaves the Function as it was.
  NumberedFunction& operator=(const NumberedFunction& other) {
    if (this != &other) {
      Release();
      CopyFrom(other);
    }
    return *this;
  }
  NumberedFunction& operator=(NumberedFunction&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  // Destroys and frees an owned functor.
  ~NumberedFunction() { Release(); }

  // calling

  // Calls the target with the arguments and returns its result.  A Function
  // without target reports the call and does nothing (a default result).
  R operator()(Args... args) const {
    if (mTag == FREE_FUNCTION) return mFreeFunction(std::forward<Args>(args)...);
    if (mTag == FUNCTOR) return (*mFunctor)(std::forward<Args>(args)...);
    Detail::tzReportEmptyFunctionCall();
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_default_constructible_v<R>) {
      return R();
    } else {
      tzBreak("Function without target called for a result it cannot make");
    }
  }

  // state

  Tag GetTag() const { return mTag; }
  bool IsEmpty() const { return mTag == EMPTY; }

private:
  void Release() {
    if (mTag == FUNCTOR) {
      FunctorBase* functor = mFunctor;
      functor->~FunctorBase();
      tzFree(functor);
    }
    mTag = EMPTY;
    mFreeFunction = nullptr;
  }
  void CopyFrom(const NumberedFunction& other) {
    mTag = other.mTag;
    if (mTag == FUNCTOR) {
      mFunctor = other.mFunctor->Clone();
    } else {
      mFreeFunction = other.mFreeFunction;
    }
  }
  void TakeFrom(NumberedFunction& other) {
    mTag = other.mTag;
    if (mTag == FUNCTOR) {
      mFunctor = other.mFunctor;
    } else {
      mFreeFunction = other.mFreeFunction;
    }
    other.mTag = EMPTY;
    other.mFreeFunction = nullptr;
  }

  Tag mTag;
  union {
    FreeFunction mFreeFunction;   // FREE_FUNCTION
    FunctorBase* mFunctor;        // FUNCTOR, owned
  };
};

template <typename R>
using Function0 = NumberedFunction<R>;
template <typename R, typename A0>
using Function1 = NumberedFunction<R, A0>;
template <typename R, typename A0, typename A1>
using Function2 = NumberedFunction<R, A0, A1>;
template <typename R, typename A0, typename A1, typename A2>
using Function3 = NumberedFunction<R, A0, A1, A2>;

// ---- Function by call signature -------------------------------------------------

// A function class named by its call signature as a function-pointer type,
// Function<void (*)(TLComponentInstance*)>; it is its numbered class and adds
// no data.
template <typename Signature>
class Function;

template <typename R, typename... Args>
class Function<R (*)(Args...)> : public NumberedFunction<R, Args...> {
  using Base = NumberedFunction<R, Args...>;

public:
  // No target.
  Function() = default;
  // A plain function pointer (null: no target).
  Function(typename Base::FreeFunction function) : Base(function) {}   // NOLINT
  // A heap copy of any other callable.
  template <typename F>
    requires Base::template IsFunctorTarget<F>
  Function(const F& callable) : Base(callable) {}                       // NOLINT
  // Copies of the numbered class's content (a functor is cloned).
  Function(const Base& other) : Base(other) {}                          // NOLINT
  Function(Base&& other) noexcept : Base(std::move(other)) {}           // NOLINT
  Function(const Function&) = default;
  Function(Function&&) noexcept = default;
  Function& operator=(const Function&) = default;
  Function& operator=(Function&&) noexcept = default;
};
