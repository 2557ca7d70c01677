/* Shim for vcruntime_exception.h: the MSVC layout of std::exception and friends. */
#pragma once
#include <eh.h>
#pragma pack(push, 8)
extern "C" {
// _DoFree tells __std_exception_destroy whether _What points at a copy owned by this object that
// it must free.
struct __std_exception_data {
  char const* _What;
  bool _DoFree;
};
_VCRTIMP void __cdecl __std_exception_copy(__std_exception_data const* _From,
                                           __std_exception_data* _To);
_VCRTIMP void __cdecl __std_exception_destroy(__std_exception_data* _Data);
}
namespace std {
class exception {
 public:
  exception() noexcept : _Data() {}
  // The message is passed with _DoFree true, so __std_exception_copy stores its own copy of the
  // text rather than the caller's pointer.
  explicit exception(char const* const _Message) noexcept : _Data() {
    __std_exception_data _InitData = {_Message, true};
    __std_exception_copy(&_InitData, &_Data);
  }
  // Keeps the caller's pointer with _DoFree false, for literals that outlive the exception;
  // destroy then frees nothing.
  exception(char const* const _Message, int) noexcept : _Data() { _Data._What = _Message; }
  exception(exception const& _Other) noexcept : _Data() {
    __std_exception_copy(&_Other._Data, &_Data);
  }
  exception& operator=(exception const& _Other) noexcept {
    // Without this check, destroy would free the text that the following copy then reads.
    if (this == &_Other) return *this;
    __std_exception_destroy(&_Data);
    __std_exception_copy(&_Other._Data, &_Data);
    return *this;
  }
  virtual ~exception() noexcept { __std_exception_destroy(&_Data); }
  [[nodiscard]] virtual char const* what() const {
    // A default-constructed exception has a null _What, so it reports this fixed text.
    return _Data._What ? _Data._What : "Unknown exception";
  }

 private:
  __std_exception_data _Data;
};
class bad_exception : public exception {
 public:
  bad_exception() noexcept : exception("bad exception", 1) {}
};
class bad_alloc : public exception {
 public:
  bad_alloc() noexcept : exception("bad allocation", 1) {}

 private:
  friend class bad_array_new_length;
  // Private, so only the friend bad_array_new_length can give a bad_alloc a different literal
  // message.
  bad_alloc(char const* const _Message) noexcept : exception(_Message, 1) {}
};
class bad_array_new_length : public bad_alloc {
 public:
  bad_array_new_length() noexcept : bad_alloc("bad array new length") {}
};
}  // namespace std
#pragma pack(pop)
