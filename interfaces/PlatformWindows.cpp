/*
 * Windows side of the platform layer, used only when building for Windows. Program arguments are
 * split again from the wide command line and turned into UTF-8. The file calls open by wide path,
 * check what was opened, and read at 64-bit offsets. Modules already loaded are pinned and
 * searched for functions by name. TaskBatch submits one thread-pool work item per index as it is
 * built, lets a caller wait for any one, and waits for and closes them all when destroyed.
 */
#ifdef _WIN32

#include "Platform.h"

#include <wchar.h>

#include <stdexcept>

#include "WindowsInclude.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace Platform {

bool EqualIgnoringCaseAZ(const FChar* a, const FChar* b, std::size_t count) noexcept {
  return count == 0 || _wcsnicmp(a, b, count) == 0;
}

std::string ToUtf8(const FChar* text, std::size_t count) {
  if (count == 0) return {};
  const int units = static_cast<int>(count);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::vector<std::wstring> CommandLineWords(const wchar_t* line) {
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  std::vector<std::wstring> words(1);
  const wchar_t* at = line;
  // The program's own name follows a simpler rule than the rest: a quoted name runs to the next
  // quote, with no backslash handling; an unquoted one runs to the first blank.
  if (*at == L'"') {
    for (++at; *at != 0 && *at != L'"'; ++at) words[0] += *at;
    if (*at == L'"') ++at;
  } else {
    for (; *at != 0 && !blank(*at); ++at) words[0] += *at;
  }
  while (blank(*at)) ++at;
  // A word opens only when something follows the blanks, so trailing blanks add no empty word.
  if (*at != 0) words.emplace_back();
  std::size_t quotes = 0;       // odd within quotes
  std::size_t backslashes = 0;  // just before `at`
  while (*at != 0) {
    std::wstring& word = words.back();
    // Inside quotes a blank falls through to the last branch and stays in the word.
    if (blank(*at) && quotes == 0) {
      while (blank(*at)) ++at;
      if (*at != 0) words.emplace_back();
      backslashes = 0;
    } else if (*at == L'\\') {
      // Backslashes are copied as they come; only a quote right after them decides how many stay.
      word += *at++;
      ++backslashes;
    } else if (*at == L'"') {
      // An even run of backslashes before a quote halves and the quote opens or closes; an odd
      // one halves and the quote is a character.
      word.resize(word.size() - backslashes / 2 - backslashes % 2);
      // Three backslashes, for example, drop two (3/2 + 3%2), leaving one, and the quote is kept
      // as a character.
      if (backslashes % 2 == 0) {
        ++quotes;
      } else {
        word += L'"';
      }
      ++at;
      backslashes = 0;
      // Each further quote in the run adds to the count; a third stands for a literal quote and
      // leaves the quoting.
      for (; *at == L'"'; ++at) {
        if (++quotes == 3) {
          word += L'"';
          quotes = 0;
        }
      }
      // A run that ends on a count of two closed its quoted part.
      if (quotes == 2) quotes = 0;
    } else {
      word += *at++;
      backslashes = 0;
    }
  }
  return words;
}

// The narrow argv is ignored: splitting the wide command line keeps characters the code page
// cannot hold. Word 0, the program, is left out.
std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv: in the code page*/) {
  const std::vector<std::wstring> words = CommandLineWords(GetCommandLineW());
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < words.size(); ++i) {
    arguments.push_back(ToUtf8(words[i].data(), words[i].size()));
  }
  return arguments;
}

std::filesystem::path ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(file.size());
    // A length equal to the buffer's size means the name was cut short, so the buffer doubles and
    // the call repeats.
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), size);
    if (length == 0) throw std::runtime_error("cannot find the program's own file");
    if (length < size) return std::filesystem::path(file.substr(0, length)).parent_path();
    file.resize(file.size() * 2);
  }
}

std::FILE* OpenToAppend(const std::filesystem::path& file) {
  // Appends in binary mode, and the stream can be read as well.
  return _wfopen(file.c_str(), L"a+b");
}

std::FILE* OpenRegularToRead(const std::filesystem::path& file) {
  std::FILE* opened = _wfopen(file.c_str(), L"rb");
  if (opened == nullptr) return nullptr;
  struct _stat64 status {};
  // A directory or device opens too, so anything but a regular file is closed and reported as a
  // failed open with EINVAL.
  if (_fstat64(_fileno(opened), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(opened);
    errno = EINVAL;
    return nullptr;
  }
  return opened;
}

// True only when the open stream and the file now at `path` share volume serial number and file
// index, so a file renamed away or replaced at `path` gives false.
bool IsFileAt(std::FILE* file, const std::filesystem::path& path) {
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION named{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &open)) return false;
  // Opened for its attributes only, sharing everything: the plugin may be writing to it.
  const HANDLE other =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A path that no longer opens gives false.
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool got = GetFileInformationByHandle(other, &named) != 0;
  CloseHandle(other);
  return got && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
  // _fseeki64 takes offsets past the range of a Windows long.
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

// Only a whole read counts; any short count fails with errno set.
bool ReadAt(std::FILE* file, std::uint64_t offset, char* into, std::size_t count) {
  if (!SeekTo(file, offset)) return false;
  if (std::fread(into, 1, count, file) == count) return true;
  if (!std::ferror(file)) errno = EIO;  // the file is shorter than it was
  return false;
}

// Null when the text will do as a path; otherwise a message ending a sentence about the path.
const char* PathTextProblem(std::string_view utf8) noexcept {
  if (utf8.find('\0') != std::string_view::npos) return "must not hold a NUL: no file name can";
  if (utf8.substr(0, 4) == "\\\\?\\") utf8.remove_prefix(4);  // \\?\C:\... takes long paths
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // After the prefix is taken off, "C:\a" passes while "C:\a:b" fails at its second colon; UTF-8
    // bytes of 0x80 and up always pass.
    const bool drive = c == ':' && i == 1;  // C:\...
    if (c < 0x20 || (!drive && std::string_view("<>\"|?*:").find(static_cast<char>(c)) !=
                                   std::string_view::npos)) {
      return "must not hold a control character or any of < > \" | ? * : (but a drive's colon), "
             "which Windows refuses in a name";
    }
  }
  return nullptr;
}

void WriteBytesAsUtf8() {
  // Binary mode keeps the runtime from turning "\n" into "\r\n"; the console code page lets it
  // show UTF-8 bytes as text.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

// Finds a module that is already loaded, named without ".dll"; each byte of the name is widened to
// one unit.
void* HoldLoadedModule(const char* module) {
  const std::string file = std::string(module) + ".dll";
  const std::wstring wide(file.begin(), file.end());
  HMODULE handle = nullptr;
  // Pinned: the module stays loaded until the process ends, whoever frees it.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, wide.c_str(), &handle)) {
    throw std::runtime_error("module not loaded: " + file);
  }
  return handle;
}

void* FindModuleFunction(void* handle, const char* module, const char* symbol) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), symbol);
  if (address == nullptr) {
    throw std::runtime_error("function not found in " + std::string(module) + ".dll: " + symbol);
  }
  return reinterpret_cast<void*>(address);
}

// Each index's record, whose address the pool is given as the callback's context.
struct TaskBatch::Task {
  Run run;
  void* context;
  std::size_t index;
  PTP_WORK work;
};

namespace {

void CALLBACK RunTask(PTP_CALLBACK_INSTANCE /*instance*/, void* task_pointer, PTP_WORK /*work*/) {
  const auto& task = *static_cast<const TaskBatch::Task*>(task_pointer);
  task.run(task.context, task.index);
}

// This module, so that the pool holds it while one of its callbacks runs.
HMODULE ThisModule() {
  // FROM_ADDRESS finds the module holding this function's code; UNCHANGED_REFCOUNT takes no
  // reference on it.
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

void WaitAndClose(std::vector<TaskBatch::Task>& tasks) noexcept {
  for (const TaskBatch::Task& task : tasks) {
    // FALSE lets callbacks not yet run go ahead, so every task runs before its item is closed.
    WaitForThreadpoolWorkCallbacks(task.work, FALSE);
    CloseThreadpoolWork(task.work);
  }
}

}  // namespace

TaskBatch::TaskBatch(std::size_t count, Run run, void* context) {
  tasks_.reserve(count);  // the pool keeps each task's address: they never move
  TP_CALLBACK_ENVIRON environment;
  InitializeThreadpoolEnvironment(&environment);
  SetThreadpoolCallbackLibrary(&environment, ThisModule());
  for (std::size_t i = 0; i < count; ++i) {
    // The record is in place before the pool gets its address.
    tasks_.push_back({run, context, i, nullptr});
    PTP_WORK work = CreateThreadpoolWork(&RunTask, &tasks_.back(), &environment);
    // A throwing constructor gets no destructor call, so the tasks already submitted are waited
    // for and closed here.
    if (work == nullptr) {
      tasks_.pop_back();
      WaitAndClose(tasks_);
      DestroyThreadpoolEnvironment(&environment);
      throw std::runtime_error("the thread pool took no more work");
    }
    tasks_.back().work = work;
    // Submitted at once: earlier tasks may be running while later ones are still created.
    SubmitThreadpoolWork(work);
  }
  DestroyThreadpoolEnvironment(&environment);
}

TaskBatch::~TaskBatch() {
  WaitAndClose(tasks_);
}

void TaskBatch::Wait(std::size_t index) {
  // `index` must be below the count given to the constructor; this waits but does not close, which
  // the destructor does.
  WaitForThreadpoolWorkCallbacks(tasks_[index].work, FALSE);
}

}  // namespace Platform

#endif
