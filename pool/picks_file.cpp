#include "pool/picks_file.h"

#include "platform/errors.h"

EntryReader::EntryReader() = default;
EntryReader::~EntryReader() { Close(); }

int EntryReader::Open(std::string_view dir) {
  Close();
  failure_.reset();
  if (int code = file_.OpenRead(PoolFilePath(dir, kPicksFileName)); code != 0) return code;
  reader_ = std::make_unique<LineGroupReader>(file_, kEntryLines, kMaxLineLength);
  return 0;
}

LineSpan EntryReader::Next() {
  if (!reader_ || failure_) return LineSpan();
  try {
    return reader_->Next();
  } catch (const RuntimeError& e) {
    if (e.IsInterruption()) throw;
    failure_ = IoFailure{e.ExitStatus(), e.Location()};
    return LineSpan();
  }
}

void EntryReader::Close() {
  reader_.reset();
  file_.Abandon();
}
