#pragma once
// The application's font database, filled on a thread of its own while the program starts. Qt fills
// it the first time a text is measured, which the first window does when it lays out its first
// label: the system's font configuration and caches read, and every installed font registered, some
// 8 ms that the window waited for. Filled meanwhile, the window finds it ready. Qt guards its font
// database with a lock: a text measured while the thread still fills it waits for it, as it would
// have waited for its own filling.

#include <thread>

namespace kelvaro {

class FontDatabasePreload {
public:
    // Needs the application object, and must be gone before it is.
    FontDatabasePreload();
    // Waits for the filling, if it has not ended.
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

private:
    std::thread _thread;
};

}  // namespace kelvaro
