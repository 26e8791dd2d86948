// Counted objects handed to the host, the interface table that gives them QueryInterface,
// and the smart pointer that holds interface references.
//
// Counting rule: an object is born with count 1 (so references a constructor takes and drops
// on itself never destroy it), and Make hands that first reference to its caller. AddRef and
// Release change the count atomically and return the new count; Release destroys the object
// at 0. Only Release may destroy a counted object, so its destructor is never public.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "runtime/KELO.Runtime.Error.h"
#include "sdk/apiCore.h"

// The interface an interface continues (void for direct descendants of IUnknown). Interfaces
// that extend another declare `using TParent = ...;`, so the object answers both identifiers.
template <class I, class = void>
struct TKELOInterfaceParent {
  using Type = void;
};
template <class I>
struct TKELOInterfaceParent<I, std::void_t<typename I::TParent>> {
  using Type = typename I::TParent;
};

class TInterfacedObjectEx {
 public:
  TInterfacedObjectEx(const TInterfacedObjectEx&) = delete;
  TInterfacedObjectEx& operator=(const TInterfacedObjectEx&) = delete;

  // First virtual method of the class: looks the identifier up among the interfaces of the
  // class and its bases; found: the interface with one reference added and S_OK.
  virtual HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept;

  uint32_t AddReference() noexcept;
  uint32_t ReleaseReference() noexcept;
  int32_t RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }

 protected:
  TInterfacedObjectEx() noexcept = default;
  virtual ~TInterfacedObjectEx() = default;

  // The interface table of the class; TKELOImplements fills it in.
  virtual void* FindInterface(const TGUID& IID) noexcept { return nullptr; }

 private:
  std::atomic<int32_t> FRefCount{1};
};

// Gives a class its interfaces: TKELOImplements<Base, IFoo, IBar> derives from Base and from
// each interface, serves slots 0 to 2 of all of them, and answers QueryInterface for each
// interface and every interface it continues. IUnknown answers the first interface of the
// innermost TKELOImplements, so the object's identity never changes.
template <class TBase, class TFirst, class... TRest>
class TKELOImplements : public TBase, public TFirst, public TRest... {
 public:
  using TBase::TBase;

  HRESULT KELO_CALL QueryInterface(const TGUID& IID, void** Obj) noexcept override {
    return TBase::QueryInterface(IID, Obj);
  }
  uint32_t KELO_CALL AddRef() noexcept override { return this->AddReference(); }
  uint32_t KELO_CALL Release() noexcept override { return this->ReleaseReference(); }

  // The object's IUnknown (no reference added).
  IUnknown* GetUnknown() noexcept { return static_cast<IUnknown*>(FindInterface(IUnknown::IID)); }

 protected:
  void* FindInterface(const TGUID& IID) noexcept override {
    if (IID == IUnknown::IID) {
      if (void* Inherited = TBase::FindInterface(IID)) return Inherited;
      return static_cast<IUnknown*>(static_cast<TFirst*>(this));
    }
    void* Found = Lookup<TFirst>(IID);
    ((Found = Found ? Found : Lookup<TRest>(IID)), ...);
    return Found ? Found : TBase::FindInterface(IID);
  }

 private:
  template <class TInterface, class TWalk = TInterface>
  void* Lookup(const TGUID& IID) noexcept {
    if (IID == TWalk::IID) return static_cast<TWalk*>(static_cast<TInterface*>(this));
    using TNext = typename TKELOInterfaceParent<TWalk>::Type;
    if constexpr (std::is_void_v<TNext>)
      return nullptr;
    else
      return Lookup<TInterface, TNext>(IID);
  }
};

// One reference to an interface (or a counted object). Copying adds a reference, resetting
// releases it; assignment takes the new reference before it releases the old one.
template <class T>
class TKELOPtr {
 public:
  TKELOPtr() noexcept = default;
  TKELOPtr(std::nullptr_t) noexcept {}
  // Shares: adds a reference of its own.
  explicit TKELOPtr(T* Ptr) noexcept : FPtr(Ptr) {
    if (FPtr) FPtr->AddRef();
  }
  TKELOPtr(const TKELOPtr& Other) noexcept : TKELOPtr(Other.FPtr) {}
  TKELOPtr(TKELOPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  TKELOPtr(const TKELOPtr<U>& Other) noexcept : TKELOPtr(static_cast<T*>(Other.Get())) {}
  ~TKELOPtr() { Reset(); }

  TKELOPtr& operator=(const TKELOPtr& Other) noexcept {
    TKELOPtr(Other).Swap(*this);
    return *this;
  }
  TKELOPtr& operator=(TKELOPtr&& Other) noexcept {
    TKELOPtr(std::move(Other)).Swap(*this);
    return *this;
  }
  TKELOPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Takes over a reference that the caller already owns.
  static TKELOPtr Adopt(T* Ptr) noexcept {
    TKELOPtr Result;
    Result.FPtr = Ptr;
    return Result;
  }

  void Reset() noexcept {
    if (T* Old = std::exchange(FPtr, nullptr)) Old->Release();
  }
  void Swap(TKELOPtr& Other) noexcept { std::swap(FPtr, Other.FPtr); }

  T* Get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }

  // Out-parameter forms: release the old value first, then let a call store a reference.
  T** Put() noexcept {
    Reset();
    return &FPtr;
  }
  void** PutVoid() noexcept {
    Reset();
    return reinterpret_cast<void**>(&FPtr);
  }

  // Hands the reference over to the caller, who then owns it.
  T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

  // Asks the object for another of its interfaces; empty when it lacks it.
  template <class U>
  TKELOPtr<U> Query() const noexcept {
    TKELOPtr<U> Result;
    if (FPtr) ResultWithObject(FPtr->QueryInterface(U::IID, Result.PutVoid()), Result);
    return Result;
  }

 private:
  T* FPtr = nullptr;
};

// The result of a call that hands out an object through Object.Put(): a failure hands out
// nothing (a reference handed out with it is released), and a success that handed out no
// object counts as failure, E_POINTER. Object is read only after the call has filled it, so
// `ResultWithObject(Host->Get(Object.Put()), Object)` is safe in any evaluation order.
template <class T>
HRESULT ResultWithObject(HRESULT Code, TKELOPtr<T>& Object) noexcept {
  if (Failed(Code)) {
    Object.Reset();
    return Code;
  }
  return Object ? Code : E_POINTER;
}

// Makes a counted object and hands its first reference to the caller.
template <class T, class... TArgs>
TKELOPtr<T> Make(TArgs&&... Args) {
  static_assert(std::is_base_of_v<TInterfacedObjectEx, T>, "Make is for counted objects");
  // A public destructor would let an owner delete the object, or a stack hold it, while the
  // host still has references.
  static_assert(!std::is_destructible_v<T>, "a counted class must not have a public destructor");
  return TKELOPtr<T>::Adopt(new T(std::forward<TArgs>(Args)...));
}

// Stores a reference in a slot's out-parameter: the receiver owns it.
template <class T, class U>
void HandOut(const TKELOPtr<U>& Source, T** Out) noexcept {
  TKELOPtr<T> Copy(Source);
  *Out = Copy.Detach();
}
