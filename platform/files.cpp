#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "interpreter/textcodecs.h"
#include "interpreter/valueholder.h"
#include "platform/macroman.h"
#include "platform/streams.h"
#include "platform/sysservices.h"

DZ_GLOBALS_DEFINE(files, DZ_FILES_GLOBALS, nullptr)

namespace {

// Symbolic links followed for one path before it counts as a cycle.
const int MAX_LINK_HOPS = 32;

bool resolve(std::string p, std::string &out, int hops, bool follow);

// Engine path to the system's path, resolved; false when it cannot be.
// Without follow a symbolic link at the end is the result itself (deleting,
// renaming or reading an alias acts on the link, not on its target).
bool system_path(const char *path, std::string &out, bool follow = true) {
  std::string resolved;
  if (!path || !resolve(path, resolved, 0, follow))
    return false;
  out = sys_tofilesystempath(resolved);
  return true;
}

bool resolve(std::string p, std::string &out, int hops, bool follow) {
  if (hops > MAX_LINK_HOPS)
    return false;
  if (!p.empty() && p[0] == '~') {
    size_t slash = p.find('/');
    std::string user = p.substr(
        1, slash == std::string::npos ? std::string::npos : slash - 1);
    struct passwd *pw = user.empty()
                            ? getpwuid(getuid())
                            : getpwnam(sys_macromantoutf8(user).c_str());
    if (!pw || !pw->pw_dir)
      return false;
    std::string rest = slash == std::string::npos ? "" : p.substr(slash + 1);
    p = sys_fromfilesystempath(pw->pw_dir);
    if (!rest.empty())
      p += (p.empty() || p.back() != '/' ? "/" : "") + rest;
  }
  if (p.empty() || p[0] != '/') {
    std::string cwd = sys_getcurdir();
    if (cwd.empty())
      return false;
    p = p.empty() ? cwd : cwd + (cwd.back() == '/' ? "" : "/") + p;
  }
  std::string fs = sys_tofilesystempath(p);
  if (fs.size() >= PATH_MAX)
    return false;
  struct stat st;
  if (!follow || lstat(fs.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    out = p;
    return true;
  }
  char target[PATH_MAX];
  ssize_t n = readlink(fs.c_str(), target, sizeof target - 1);
  if (n < 0)
    return false;
  std::string t = sys_fromfilesystempath(std::string_view(target, (size_t)n));
  if (!t.empty() && t[0] == '/') {
    out = t;
    return true;
  }
  size_t slash = p.rfind('/');
  return resolve(p.substr(0, slash + 1) + t, out, hops + 1, true);
}

// Birth time of a file where the file system keeps one, else 0.
long long birth_time(const char *name) {
  struct statx sx;
  if (statx(AT_FDCWD, name, 0, STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_BTIME))
    return (long long)sx.stx_btime.tv_sec;
  return 0;
}

// The holder's value as text (a number formatted first).
std::string holder_text(DzValueHolder &holder) {
  if (holder.state == VS_NUMBER)
    holder.numbertostring();
  if (holder.state == VS_NONE || holder.state == VS_ARRAY || !holder.text.ptr)
    return std::string();
  return std::string(holder.text.ptr, holder.text.len);
}

// Opens a file to read it whole. The open never waits: a named pipe with
// no writer opens at once and reads as empty.
FILE *open_for_reading(const std::string &fs) {
  int fd = open(fs.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  int fl = fcntl(fd, F_GETFL);
  FILE *f = fl != -1 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0
                ? fdopen(fd, "rb")
                : nullptr;
  if (!f)
    close(fd);
  return f;
}

// Writes all of data to the descriptor; false with errno set on failure.
bool write_all(int fd, DzSlice data) {
  size_t off = 0;
  while (off < data.len) {
    ssize_t w = write(fd, data.ptr + off, data.len - off);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    off += (size_t)w;
  }
  return true;
}

// The standard stream a path names (/dev/stdout, /dev/stderr and their
// /dev/fd and /proc/self/fd forms), else none. Such a path is the stream
// the engine already holds, whatever it is (a file, a terminal, a pipe): it
// is written where it stands, never replaced or truncated.
FILE *standard_stream(const char *path) {
  static const struct {
    const char *path;
    int fd;
  } names[] = {
      {"/dev/stdout", 1}, {"/dev/stderr", 2},     {"/dev/fd/1", 1},
      {"/dev/fd/2", 2},   {"/proc/self/fd/1", 1}, {"/proc/self/fd/2", 2},
  };
  for (const auto &n : names)
    if (strcmp(path, n.path) == 0)
      return n.fd == 1 ? stdout : stderr;
  return nullptr;
}

// A stream over a descriptor opened to write; none (the descriptor
// closed) when one cannot be made.
DzStream *writestream(int fd) {
  if (fd < 0)
    return nullptr;
  DzStream *stream = sys_openfd(fd, "wb");
  if (stream == nullptr) {
    int e = errno;
    close(fd);
    errno = e;
  }
  return stream;
}

// Opens a file that cannot be replaced by renaming (a device, a named
// pipe, a file in a folder we may not write) to be written in place,
// without waiting to open.
DzStream *openinplace(const std::string &fs) {
  int fd = open(fs.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1)
    fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return writestream(fd);
}

}  // namespace

void sys_crtolf(std::string &s) {
  size_t out = 0;
  for (size_t i = 0; i < s.size(); i++) {
    char c = s[i];
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n')
        i++;
      c = '\n';
    }
    s[out++] = c;
  }
  s.resize(out);
}

std::string sys_tofilesystempath(std::string_view path) {
  return sys_macromantoutf8(path);
}

std::string sys_fromfilesystempath(std::string_view path) {
  std::string text(path);
  sys_textfromsystem(text);
  return text;
}

bool sys_resolvepath(const char *path, std::string &out) {
  if (!path)
    return resolve(std::string(), out, 0, true);
  return resolve(path, out, 0, true);
}

std::string sys_getcurdir() {
  std::vector<char> buf(PATH_MAX);
  if (!getcwd(buf.data(), buf.size()))
    return std::string();
  return sys_fromfilesystempath(buf.data());
}

bool sys_setcurdir(const char *path) {
  std::string fs;
  return system_path(path, fs) && chdir(fs.c_str()) == 0;
}

bool sys_rename(const char *from, const char *to) {
  std::string a, b;
  return system_path(from, a, false) && system_path(to, b, false) &&
         rename(a.c_str(), b.c_str()) == 0;
}

bool sys_unlink(const char *path) {
  std::string fs;
  if (!path || !*path || !system_path(path, fs, false))
    return false;
  if (unlink(fs.c_str()) == 0)
    return true;
  return (errno == EISDIR || errno == EPERM) && rmdir(fs.c_str()) == 0;
}

bool sys_mkdir(const char *path) {
  std::string fs;
  return path && *path && system_path(path, fs) && mkdir(fs.c_str(), 0777) == 0;
}

bool sys_rmdir(const char *path) {
  std::string fs;
  return path && *path && system_path(path, fs, false) &&
         rmdir(fs.c_str()) == 0;
}

bool sys_exists(const char *path, bool file) {
  std::string fs;
  struct stat st;
  if (!path || !*path || !system_path(path, fs) || stat(fs.c_str(), &st) != 0)
    return false;
  return file ? !S_ISDIR(st.st_mode) : S_ISDIR(st.st_mode);
}

std::string sys_getentries(bool files, bool detailed) {
  DIR *dir = opendir(".");
  if (!dir)
    return std::string();
  std::vector<std::string> names;
  while (struct dirent *d = readdir(dir)) {
    if (strcmp(d->d_name, ".") == 0)
      continue;
    struct stat st;
    if (stat(d->d_name, &st) != 0)
      continue;
    if (files ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
      continue;
    names.push_back(d->d_name);
  }
  closedir(dir);
  // The system gives no order; the listing is sorted by name.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &name : names) {
    if (!out.empty())
      out += '\n';
    std::string engine = sys_fromfilesystempath(name);
    if (!detailed) {
      out += engine;
      continue;
    }
    struct stat st;
    if (stat(name.c_str(), &st) != 0)
      memset(&st, 0, sizeof st);
    char line[512];
    snprintf(line, sizeof line, ",%lld,%u,%lld,%ld,%ld,%u,%d,%d,%03o,%s",
             (long long)st.st_size, 0u, birth_time(name.c_str()),
             (long)st.st_mtime, (long)st.st_atime, 0u, (int)st.st_uid,
             (int)st.st_gid, (unsigned)(st.st_mode & 0777), "????????");
    out += util_url_encode(DzSlice(engine.data(), (uint32_t)engine.size()));
    out += line;
  }
  return out;
}

const char *sys_tmpnam() {
  const char *dir = getenv("TMPDIR");
  std::string templ = (dir && *dir) ? dir : "/tmp";
  if (templ.back() != '/')
    templ += '/';
  templ += "tmpXXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    Dztempname.clear();
    return Dztempname.c_str();
  }
  close(fd);
  Dztempname = sys_fromfilesystempath(buf.data());
  return Dztempname.c_str();
}

void sys_settypecreator(const char *path) {}

bool sys_backupfile(const char *file, const char *backup) {
  std::string from, to;
  if (!system_path(file, from) || !system_path(backup, to))
    return false;
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                 st.st_mode & 07777);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buf(65536);
  for (;;) {
    ssize_t r = read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    for (ssize_t off = 0; off < r;) {
      ssize_t w = write(out, buf.data() + off, (size_t)(r - off));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      off += w;
    }
    if (!ok)
      break;
  }
  close(in);
  if (close(out) != 0)
    ok = false;
  if (!ok)
    unlink(to.c_str());
  return ok;
}

bool sys_restorefile(const char *backup, const char *file) {
  return sys_rename(backup, file);
}

void sys_resolvealias(DzValueHolder &holder) {
  std::string path = holder_text(holder);
  std::string fs;
  struct stat st;
  if (!system_path(path.c_str(), fs, false) || lstat(fs.c_str(), &st) != 0) {
    sys_setresult("file not found");
    return;
  }
  char *target = S_ISLNK(st.st_mode) ? realpath(fs.c_str(), nullptr) : nullptr;
  if (!target) {
    sys_setresult("can't get alias");
    return;
  }
  std::string engine = sys_fromfilesystempath(target);
  free(target);
  holder.copystring(engine.data(), (uint32_t)engine.size());
}

bool sys_createalias(const char *target, const char *alias) {
  std::string from, to;
  struct stat st;
  if (!system_path(target, from) || lstat(from.c_str(), &st) != 0 ||
      !system_path(alias, to, false))
    return false;
  if (lstat(to.c_str(), &st) == 0 && unlink(to.c_str()) != 0)
    return false;
  return symlink(from.c_str(), to.c_str()) == 0;
}

bool sys_readsystemfile(const std::string &path, std::string &bytes) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr)
    return false;
  char buf[65536];
  size_t n;
  bytes.clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    bytes.append(buf, n);
  fclose(f);
  return true;
}

const char *sys_loadbytes(const char *path, bool binary, std::string &out) {
  out.clear();
  std::string fs;
  if (!system_path(path, fs))
    return "can't open file";
  FILE *f = open_for_reading(fs);
  struct stat st;
  if (!f)
    return "can't open file";
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fclose(f);
    return "can't open file";
  }
  // The holders that receive the bytes count in 32 bits.
  if ((uint64_t)st.st_size >= 0xFFFFFE00u) {
    fclose(f);
    return "error reading file";
  }
  const char *error = nullptr;
  try {
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      out.resize((size_t)st.st_size);
      if (fread(&out[0], 1, out.size(), f) != out.size())
        error = "error reading file";
    } else {
      // Devices and files of the kernel report no size: read to the end.
      char buf[65536];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        if (out.size() >= 0xFFFFFE00u) {
          error = "error reading file";
          break;
        }
      }
      if (ferror(f))
        error = "error reading file";
    }
  } catch (const std::bad_alloc &) {
    error = "can't create data buffer";
  }
  fclose(f);
  if (error) {
    out.clear();
    return error;
  }
  if (!binary) {
    sys_textfromsystem(out);
    sys_crtolf(out);
    std::replace(out.begin(), out.end(), '\0', ' ');
  }
  return nullptr;
}

const char *sys_whycantread(const char *path) {
  std::string fs;
  errno = ENOENT;
  if (path == nullptr || *path == '\0' || !system_path(path, fs))
    return strerror(errno);
  int fd = open(fs.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return strerror(errno);
  struct stat st;
  int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  close(fd);
  return error != 0 ? strerror(error) : nullptr;
}

const char *sys_savebytes(const char *path, DzSlice data) {
  std::string temp, target;
  DzStream *stream = sys_openreplacement(path, temp, target);
  if (stream == nullptr)
    return "can't open file";
  // nothing is buffered yet: the bytes go to the descriptor at once
  if (!write_all(fileno(stream->file), data)) {
    sys_discardreplacement(&stream, temp);
    return "error writing file";
  }
  if (!sys_commitreplacement(&stream, temp, target,
                             (uint16_t)(0666 & ~sys_getumask()), false))
    return "error writing file";
  return nullptr;
}

void sys_advisehugepages(char *buffer, size_t size) {
  const uintptr_t huge = (uintptr_t)2 << 20;
  if (size < 4 * huge)
    return;
  // Whole pages, not only the huge ones inside: advice on part of a
  // mapping splits it in two, and mremap cannot grow a split mapping.
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t start = ((uintptr_t)buffer + page - 1) & ~(page - 1);
  uintptr_t end = ((uintptr_t)buffer + size) & ~(page - 1);
  if (end > start)
    madvise((void *)start, end - start, MADV_HUGEPAGE);
}

void sys_prefault(char *buffer, size_t size) {
#ifdef MADV_POPULATE_WRITE
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t start = ((uintptr_t)buffer + page - 1) & ~(page - 1);
  uintptr_t end = ((uintptr_t)buffer + size) & ~(page - 1);
  if (end > start)
    madvise((void *)start, end - start, MADV_POPULATE_WRITE);  // else faults
#else
  (void)buffer;
  (void)size;
#endif
}

// A regular file is read straight into the holder's buffer, without the
// copies of sys_loadbytes (large files are read whole). False, with the
// holder untouched, for anything else: sys_loadbytes handles and reports it.
static bool loadregularfile(const std::string &path, DzValueHolder &holder,
                            bool binary) {
  std::string fs;
  if (!system_path(path.c_str(), fs))
    return false;
  FILE *f = open_for_reading(fs);
  if (!f)
    return false;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      (uint64_t)st.st_size >= 0xFFFFFE00u) {
    fclose(f);
    return false;
  }
  uint32_t size = (uint32_t)st.st_size;
  const char *error = nullptr;
  try {
    // Written whole at once: small pages (see util_newtext).
    char *buffer = holder.reservebuffer(size, false);
    if (fread(buffer, 1, size, f) == size) {
      holder.text = DzSlice(buffer, size);
      holder.state = VS_STRING;
    } else {
      error = "error reading file";
    }
  } catch (const std::bad_alloc &) {
    error = "can't create data buffer";
  }
  fclose(f);
  if (error) {
    holder.setempty();
    sys_setresult(error);
    return true;
  }
  if (!binary) {
    sys_textfromsystem(holder);
    holder.crtolf();
  }
  sys_setresult("");
  return true;
}

void sys_loadfile(DzValueHolder &holder, bool binary) {
  if (Dzsecuremode) {
    holder.setempty();
    sys_setresult("can't open file");
    return;
  }
  std::string path = holder_text(holder);
  if (loadregularfile(path, holder, binary))
    return;
  std::string data;
  const char *error = sys_loadbytes(path.c_str(), binary, data);
  if (error) {
    holder.setempty();
    sys_setresult(error);
    return;
  }
  holder.copystring(data.data(), (uint32_t)data.size());
  sys_setresult("");
}

void sys_savefile(DzSlice path, DzValueHolder &holder, bool binary) {
  if (Dzsecuremode) {
    sys_setresult("can't open file");
    return;
  }
  std::string p(path.ptr ? path.ptr : "", path.len);
  if (holder.state == VS_NUMBER)
    holder.numbertostring();
  DzSlice data;  // arrays and nothing write an empty file
  if (holder.state != VS_NONE && holder.state != VS_ARRAY && holder.text.ptr)
    data = holder.text;
  std::string text;
  if (!binary)
    data = sys_texttosystem(data, text);
  const char *error = sys_savebytes(p.c_str(), data);
  sys_setresult(error ? error : "");
  if (!error && standard_stream(p.c_str()) == nullptr)
    sys_settypecreator(p.c_str());
}

DzStream *sys_openreplacement(const char *path, std::string &temp,
                              std::string &target) {
  temp.clear();
  // A standard stream is the one the engine already holds, whatever it is
  // (a file, a terminal, a pipe): written where it stands, after what was
  // written there before, never replaced or truncated.
  if (FILE *standard = standard_stream(path)) {
    target = path;
    fflush(standard);
    return writestream(fcntl(fileno(standard), F_DUPFD_CLOEXEC, 0));
  }
  // The path is followed through symbolic links: a link's target is
  // replaced and the link stays.
  if (!system_path(path, target) || target.empty() || target.back() == '/') {
    errno = ENOENT;
    return nullptr;
  }
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  if (exists && !S_ISREG(old.st_mode))
    return openinplace(target);
  temp = target.substr(0, target.rfind('/') + 1) + ".dzsaveXXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    temp.clear();
    // A file we may write in a folder we may not: only in place.
    if (exists && (e == EACCES || e == EPERM) &&
        access(target.c_str(), W_OK) == 0)
      return openinplace(target);
    errno = e;
    return nullptr;
  }
  if (exists) {
    // Owner and group stay where the writer may set them; otherwise the
    // new file is the writer's. The mode comes after, as chown clears
    // set-id bits.
    int kept = fchown(fd, old.st_uid, old.st_gid);
    (void)kept;
    fchmod(fd, old.st_mode & 07777);
  }
  DzStream *stream = writestream(fd);
  if (stream == nullptr) {
    int e = errno;
    unlink(temp.c_str());
    temp.clear();
    errno = e;
  }
  return stream;
}

bool sys_commitreplacement(DzStream **stream, const std::string &temp,
                           const std::string &target, uint16_t newmode,
                           bool sync) {
  FILE *f = (*stream)->file;
  bool ok = fflush(f) == 0;
  if (temp.empty()) {
    // written in place: nothing to rename
    sys_close(stream);
    return ok;
  }
  if (ok && sync)
    ok = fsync(fileno(f)) == 0;
  struct stat old;
  if (ok) {
    mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777
                                                  : (mode_t)(newmode & 07777);
    ok = fchmod(fileno(f), mode) == 0;
  }
  sys_close(stream);
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    unlink(temp.c_str());
    errno = e;
    return false;
  }
  return true;
}

void sys_discardreplacement(DzStream **stream, const std::string &temp) {
  sys_close(stream);
  if (!temp.empty())
    unlink(temp.c_str());
}

bool sys_nopermission(const char *path) {
  std::string fs;
  return system_path(path, fs) && access(fs.c_str(), F_OK) == 0 &&
         access(fs.c_str(), W_OK) != 0;
}

uint16_t sys_umask(uint16_t mask) {
  return (uint16_t)umask((mode_t)(mask & 0777));
}

uint16_t sys_getumask() {
  mode_t m = umask(0);
  umask(m);
  return (uint16_t)m;
}

void sys_chmod(const char *path, uint16_t mode) {
  std::string fs;
  if (system_path(path, fs))
    chmod(fs.c_str(), (mode_t)(mode & 07777));
}

std::string sys_longfilepath(const char *path) { return path ? path : ""; }

std::string sys_shortfilepath(const char *path) { return path ? path : ""; }
