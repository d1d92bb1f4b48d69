// system_files.cpp — the desktop build's systemFiles(): its POSIX files.
#include "backend/files/posix_files.h"

namespace rd {

Files& systemFiles() {
  static PosixFiles files;
  return files;
}

}  // namespace rd
