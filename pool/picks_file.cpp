/*
 * Streams entries in groups of kEntryLines lines; the first failed read is kept in failure_ and
 * ends the stream until Open clears it.
 */
#include "pool/picks_file.h"

#include "platform/errors.h"

EntryReader::EntryReader() = default;
EntryReader::~EntryReader() { Close(); }

int EntryReader::Open(std::string_view dir, size_t kept) {
  Close();
  failure_.reset();
  if (int code = file_.OpenRead(PoolFilePath(dir, kPicksFileName)); code != 0) return code;
  reader_ = std::make_unique<LineGroupReader>(file_, kEntryLines, kept);
  return 0;
}

LineSpan EntryReader::Next() {
  if (!reader_ || failure_) return LineSpan();
  LineSpan lines;
  failure_ = CatchIoFailure([&] { lines = reader_->Next(); });
  return failure_ ? LineSpan() : lines;
}

void EntryReader::Close() {
  // Built on file_, so it goes before the file.
  reader_.reset();
  file_.Abandon();
}
