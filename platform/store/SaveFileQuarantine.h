#pragma once
// Private to the store: moving a bad save out of the way without ever deleting it.
#include <string>

namespace sf {

// Renames `path` to `<path>.corrupt-<UTC timestamp>` (plus "-2", "-3"... if that name is
// taken) and its SQLite side files `<path>-wal` / `<path>-shm` to the same new name with the
// same suffixes, so the moved set still opens as one database. Side files go first: a stale
// WAL left behind would be replayed into the fresh save. Returns false with `error` set if
// any rename failed; `movedTo` is the new main file name.
bool moveSaveAside(const std::string& path, std::string& movedTo, std::string& error);

}  // namespace sf
