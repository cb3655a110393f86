#pragma once

namespace engine {

// Has SQLite take its memory (statements, pages, the parser's scratch) from the engine's free
// lists, so a save during play takes back the blocks the last save gave up instead of going
// to the heap: a few dozen allocations a save otherwise. Once per process, before the first
// database opens; a SQLite already started keeps its own allocator, with a debug line.
void UsePooledMemoryForSqlite();

}  // namespace engine
