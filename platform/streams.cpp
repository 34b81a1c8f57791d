#include "platform/streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/sysservices.h"

namespace {

// The open(2) flags of a C stream mode ("rb", "wb", "ab", "r+b" ...).
int open_flags(const char *mode) {
  bool update = strchr(mode, '+') != nullptr;
  switch (mode[0]) {
  case 'w':
    return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  case 'a':
    return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  default:
    return update ? O_RDWR : O_RDONLY;
  }
}

// Opens name with mode, refusing folders. The open itself never waits: a
// named pipe with no writer opens at once (reads then find its end), one
// with no reader fails to open for writing. Reads and writes wait as usual
// afterwards, unless keepnonblocking.
FILE *open_file(const char *name, const char *mode,
                bool keepnonblocking = false) {
  int fd = open(name, open_flags(mode) | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st;
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || fl == -1 ||
      (!keepnonblocking && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)) {
    close(fd);
    return nullptr;
  }
  FILE *f = fdopen(fd, mode);
  if (!f)
    close(fd);
  return f;
}

// Moves a memory stream to offset from base, clamped into its block.
void memory_seek(DzStream *s, int64_t base, int64_t offset) {
  int64_t pos = base + offset;
  if (pos < 0)
    pos = 0;
  if ((uint64_t)pos > s->size)
    pos = (int64_t)s->size;
  s->position = s->data + pos;
}

}  // namespace

DzStream *sys_open(const char *path, const char *mode, bool wholefile,
                   bool driver, int64_t offset) {
  std::string resolved;
  if (!sys_resolvepath(path, resolved))
    return nullptr;
  std::string fspath = sys_tofilesystempath(resolved);
  FILE *f = nullptr;
  if (driver) {
    f = open_file(fspath.c_str(), mode, true);
    if (f) {
      // a device gets each write at once, and a read takes no more than
      // it asks for
      setvbuf(f, nullptr, _IONBF, 0);
      DzStream tmp;
      tmp.file = f;
      Dzserialservice->serialsettings(&tmp);
    }
  } else {
    // Probe by the converted path, then by the path as given.
    FILE *probe = open_file(fspath.c_str(), "rb");
    if (!probe && path && *path)
      probe = open_file(path, "rb");
    if (probe) {
      if (strcmp(mode, "rb") == 0) {
        f = probe;
      } else {
        fclose(probe);
        f = open_file(fspath.c_str(), mode);
      }
    } else {
      f = open_file(fspath.c_str(), mode);
      if (!f && strcmp(mode, "rb") != 0)
        f = open_file(fspath.c_str(), "wb+");
      // A file created here would get Dzfiletype; type and creator are
      // not kept on this system (sys_settypecreator does nothing).
    }
  }
  if (!f)
    return nullptr;
  DzStream *s = new DzStream;
  s->file = f;
  if (offset != 0)
    fseeko(f, (off_t)offset, SEEK_SET);
  if (strcmp(mode, "ab") == 0)
    s->flags |= SF_APPEND;
  if (!driver && strcmp(mode, "rb") == 0)
    s->flags |= SF_READONLY;
  return s;
}

DzStream *sys_openmemory(DzSlice data) {
  DzStream *s = new DzStream;
  s->data = const_cast<char *>(data.ptr);
  s->size = data.ptr ? data.len : 0;
  s->position = s->data;
  s->flags = SF_BORROWED;
  return s;
}

DzStream *sys_openfd(int fd, const char *mode) {
  FILE *f = fdopen(fd, mode);
  if (!f)
    return nullptr;
  return sys_openfile(f);
}

DzStream *sys_openfile(FILE *file) {
  DzStream *s = new DzStream;
  s->file = file;
  return s;
}

int sys_close(DzStream **stream) {
  DzStream *s = *stream;
  if (s) {
    if (s->file)
      fclose(s->file);
    else if (!(s->flags & SF_BORROWED))
      free(s->data);
    delete s;
  }
  *stream = nullptr;
  return 0;
}

int sys_read(void *dst, size_t itemsize, size_t *count, DzStream *s) {
  if (Dzsignalinterrupt || !s)
    return IO_ERROR;
  if (itemsize == 0)
    return IO_NORMAL;
  if (!s->file) {
    size_t left = s->size - (size_t)(s->position - s->data);
    int status = IO_NORMAL;
    size_t n;
    if (*count > left / itemsize) {
      *count = left / itemsize;
      status = IO_EOF;
    }
    n = itemsize * *count;
    if (n == 1)
      *(char *)dst = *s->position;
    else if (n > 0)
      memcpy(dst, s->position, n);
    s->position += n;
    return status;
  }
  if (*count > SIZE_MAX / itemsize)
    return IO_ERROR;
  size_t n = itemsize * *count;
  // The engine runs one thread: the C library's lock around every call
  // would be work for nothing (a stack file is read a field at a time).
  size_t got = fread_unlocked(dst, 1, n, s->file);
  if (got == n)
    return IO_NORMAL;
  *count = got / itemsize;
  if (feof(s->file)) {
    s->flags |= SF_EOF;
    return IO_EOF;
  }
  return IO_ERROR;
}

int sys_read_exact(DzStream *stream, void *dst, size_t n) {
  if (n == 0)
    return IO_NORMAL;
  size_t count = n;
  int status = sys_read(dst, 1, &count, stream);
  if (status == IO_NORMAL && count != n)
    status = IO_EOF;
  return status;
}

int sys_read_pieces(DzStream *stream, size_t n, std::string &out) {
  char piece[65536];
  for (size_t got = 0; got < n;) {
    size_t k = n - got < sizeof piece ? n - got : sizeof piece;
    int status = sys_read_exact(stream, piece, k);
    if (status != IO_NORMAL)
      return status;
    out.append(piece, k);
    got += k;
  }
  return IO_NORMAL;
}

size_t sys_readahead(DzStream *s, const char **bytes) {
  if (!s->file) {
    *bytes = s->position;
    return s->size - (size_t)(s->position - s->data);
  }
#ifdef __GLIBC__
  // The fields getc_unlocked reads: between them lie the bytes it would
  // give next, before it refills the buffer.
  FILE *f = s->file;
  *bytes = f->_IO_read_ptr;
  return f->_IO_read_ptr < f->_IO_read_end
             ? (size_t)(f->_IO_read_end - f->_IO_read_ptr)
             : 0;
#else
  *bytes = nullptr;
  return 0;
#endif
}

void sys_skipahead(DzStream *s, size_t n) {
  if (!s->file) {
    s->position += n;
    return;
  }
#ifdef __GLIBC__
  s->file->_IO_read_ptr += n;
#endif
}

int sys_write(const void *src, size_t itemsize, size_t count, DzStream *s) {
  if (!s || !s->file)
    return IO_ERROR;
  if (count == 0 || itemsize == 0)
    return IO_NORMAL;
  // A stack file is written a field of a few bytes at a time: those go
  // into the C library's buffer byte by byte, without fwrite's own work.
  if (itemsize <= 8 && count <= 8 && itemsize * count <= 8) {
    const unsigned char *p = static_cast<const unsigned char *>(src);
    for (size_t i = 0; i < itemsize * count; i++)
      if (putc_unlocked(p[i], s->file) == EOF)
        return IO_ERROR;
    return IO_NORMAL;
  }
  // one thread, no lock (see sys_read)
  return fwrite_unlocked(src, itemsize, count, s->file) == count ? IO_NORMAL
                                                                 : IO_ERROR;
}

int sys_seekset(DzStream *s, int64_t offset) {
  if (!s)
    return IO_ERROR;
  if (!s->file) {
    memory_seek(s, 0, offset);
    return IO_NORMAL;
  }
  return fseeko(s->file, (off_t)offset, SEEK_SET) == 0 ? IO_NORMAL : IO_ERROR;
}

int sys_seekcur(DzStream *s, int64_t offset) {
  if (!s)
    return IO_ERROR;
  if (!s->file) {
    memory_seek(s, s->position - s->data, offset);
    return IO_NORMAL;
  }
  return fseeko(s->file, (off_t)offset, SEEK_CUR) == 0 ? IO_NORMAL : IO_ERROR;
}

int sys_unreadbyte(DzStream *s, uint8_t byte) {
  if (!s)
    return IO_ERROR;
  if (!s->file) {
    if (s->position == s->data)
      return IO_ERROR;
    s->position--;
    return IO_NORMAL;
  }
  return ungetc(byte, s->file) == EOF ? IO_ERROR : IO_NORMAL;
}

int sys_seekend(DzStream *s, int64_t offset) {
  if (!s)
    return IO_ERROR;
  if (!s->file) {
    memory_seek(s, (int64_t)s->size, offset);
    return IO_NORMAL;
  }
  return fseeko(s->file, (off_t)offset, SEEK_END) == 0 ? IO_NORMAL : IO_ERROR;
}

int64_t sys_tell(DzStream *s) {
  if (!s)
    return -1;
  if (!s->file)
    return s->position - s->data;
  return (int64_t)ftello(s->file);
}

bool sys_eof(DzStream *s) {
  if (!s)
    return true;
  if (!s->file)
    return (size_t)(s->position - s->data) == s->size;
  return feof(s->file) != 0;
}

int sys_flush(DzStream *s) {
  if (!s)
    return IO_ERROR;
  if (!s->file)
    return IO_NORMAL;
  return fflush(s->file) == 0 ? IO_NORMAL : IO_ERROR;
}

int sys_sync(DzStream *s) {
  if (!s)
    return IO_ERROR;
  if (!s->file)
    return IO_NORMAL;
  off_t pos = ftello(s->file);
  if (pos < 0 || fseeko(s->file, pos, SEEK_SET) != 0)
    return IO_ERROR;
  return IO_NORMAL;
}

int sys_trunc(DzStream *s) {
  if (!s || !s->file)
    return IO_ERROR;
  off_t pos = ftello(s->file);
  if (pos < 0 || fflush(s->file) != 0)
    return IO_ERROR;
  return ftruncate(fileno(s->file), pos) == 0 ? IO_NORMAL : IO_ERROR;
}

uint64_t sys_fsize(DzStream *s) {
  if (!s)
    return 0;
  if (!s->file)
    return s->size;
  struct stat st;
  if (fstat(fileno(s->file), &st) != 0)
    return 0;
  return (uint64_t)st.st_size;
}

bool sys_remaining(DzStream *s, uint64_t *left) {
  if (!s)
    return false;
  if (!s->file) {
    *left = s->size - (size_t)(s->position - s->data);
    return true;
  }
  off_t pos = ftello(s->file);
  if (pos < 0)
    return false;
  // A file read record by record asks before every record: the size of
  // one opened only for reading is taken once (and again should the file
  // have grown past it), not by a system call each time.
  if (!(s->flags & SF_READONLY) || s->filesize < 0 || pos > s->filesize) {
    struct stat st;
    if (fstat(fileno(s->file), &st) != 0 || !S_ISREG(st.st_mode))
      return false;
    // A seek to where it is lets the C library know the position from
    // then on, so that asking for it costs no system call either.
    if ((s->flags & SF_READONLY) && s->filesize < 0)
      fseeko(s->file, pos, SEEK_SET);
    s->filesize = (int64_t)st.st_size;
  }
  *left = pos >= s->filesize ? 0 : (uint64_t)(s->filesize - pos);
  return true;
}
