#pragma once
// Makes what was written to the data folder durable where the files alone are not: a page's
// folder lives in memory and reaches the browser's IndexedDB only when synced. On the desktop
// a written file is already on disk and this does nothing.
namespace engine {

class FolderSync {
public:
    // Starts handing the folder's changes to durable storage; returns at once. A sync asked for
    // while one runs follows it, so the last save always gets there.
    static void Request();
};

}  // namespace engine
