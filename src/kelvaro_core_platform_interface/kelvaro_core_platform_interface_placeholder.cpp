// Keeps the library non-empty until its first real source lands.
namespace kelvaro::placeholder {
int kelvaro_core_platform_interfaceLibrary() { return 0; }
}  // namespace kelvaro::placeholder
