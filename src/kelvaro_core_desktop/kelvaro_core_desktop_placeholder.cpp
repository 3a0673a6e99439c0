// Keeps the library non-empty until its first real source lands.
namespace kelvaro::placeholder {
int kelvaro_core_desktopLibrary() { return 0; }
}  // namespace kelvaro::placeholder
