/* Shim for vcruntime_new.h */
#pragma once
#include <vcruntime.h>
#pragma pack(push, 8)
extern "C++" {
namespace std {
// The explicit default constructor keeps a bare `{}` from becoming a nothrow_t, so only a named
// tag such as `std::nothrow` selects the nothrow overloads.
struct nothrow_t {
  explicit nothrow_t() = default;
};
// Declared extern: this header declares the one tag object and does not define it.
extern nothrow_t const nothrow;
// A scoped enum over size_t with no enumerators holds any alignment value, and since it converts
// implicitly to nothing, the aligned overloads below are chosen only when an align_val_t is
// passed.
enum class align_val_t : size_t {};
}  // namespace std
// Every allocation function below is declared through this macro, so all of them use the __cdecl
// convention.
#define __CRTDECL __cdecl
#ifndef __NOTHROW_T_DEFINED
#define __NOTHROW_T_DEFINED
#endif
// The forms without a tag are not noexcept; each form taking nothrow_t is noexcept.
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size,
                                                        ::std::nothrow_t const&) noexcept;
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size,
                                                          ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete[](void* _Block) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::nothrow_t const&) noexcept;
// Sized forms: they receive the block's size along with its pointer.
void __CRTDECL operator delete(void* _Block, size_t _Size) noexcept;
void __CRTDECL operator delete[](void* _Block, size_t _Size) noexcept;
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size, ::std::align_val_t _Al);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size, ::std::align_val_t _Al,
                                                        ::std::nothrow_t const&) noexcept;
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size, ::std::align_val_t _Al);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size, ::std::align_val_t _Al,
                                                          ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::align_val_t _Al,
                               ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::align_val_t _Al,
                                 ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block, size_t _Size, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete[](void* _Block, size_t _Size, ::std::align_val_t _Al) noexcept;
#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// Placement new allocates nothing and returns `_Where` unchanged; `_Size` is cast to void only to
// mark it as unused.
_NODISCARD inline void* __CRTDECL operator new(size_t _Size, void* _Where) noexcept {
  (void)_Size;
  return _Where;
}
// The matching placement delete does nothing, since placement new took no memory to give back.
inline void __CRTDECL operator delete(void*, void*) noexcept {}
#endif
#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
_NODISCARD inline void* __CRTDECL operator new[](size_t _Size, void* _Where) noexcept {
  (void)_Size;
  return _Where;
}
inline void __CRTDECL operator delete[](void*, void*) noexcept {}
#endif
}
#pragma pack(pop)
