#pragma once

// DIMACS reading beside the caller: the text is read and parsed on a thread
// of its own while the caller's thread stores the clauses.

#include "core/files/caller_hooks.hpp"
#include "core/files/file_reader.hpp"
#include "korvanel/clause_container.hpp"
#include "korvanel/wclause_container.hpp"

#include <filesystem>
#include <functional>

namespace Korvanel::dimacs::detail {

// Opens `path` with the caller's lock released (opening a FIFO may wait).
file_formats::FileReader openUnlocked(const std::filesystem::path& path,
                                      const file_formats::CallerHooks& caller);

// Runs `read`, which reads `file` and passes every clause to the container it
// is given, so that `container` gets every clause in order.
//
// A small regular file is read on the caller's thread, straight into
// `container`. Anything else is read on a thread of its own, which passes
// its clauses in batches; the caller's thread hands them to `container`,
// with the caller's lock released only while it waits for the next batch
// (and its interruption checks running meanwhile). An error of the read
// reaches the caller after every clause read before it; an error of the
// container, or an interruption, stops the thread. Nothing outlives the call.
template <typename Container>
void readInto(file_formats::FileReader& file, Container& container, const file_formats::CallerHooks& caller,
              const std::function<void(Container&)>& read);

extern template void readInto<ClauseContainer>(file_formats::FileReader&, ClauseContainer&,
                                               const file_formats::CallerHooks&,
                                               const std::function<void(ClauseContainer&)>&);
extern template void readInto<WClauseContainer>(file_formats::FileReader&, WClauseContainer&,
                                                const file_formats::CallerHooks&,
                                                const std::function<void(WClauseContainer&)>&);

}  // namespace Korvanel::dimacs::detail
