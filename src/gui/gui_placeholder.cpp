// Keeps the library non-empty until its first real source lands.
namespace kelvaro::placeholder {
int guiLibrary() { return 0; }
}  // namespace kelvaro::placeholder
