#include "platform/Console.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace platform {

namespace {

void Write(std::FILE* stream, const std::wstring& line) {
  const QByteArray bytes = QString::fromStdWString(line).toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutput(const std::wstring& line) { Write(stdout, line); }
void WriteStandardError(const std::wstring& line) { Write(stderr, line); }

}  // namespace platform
