namespace vc::core {
struct Shared {};  // not reported: test_storage is another program
}  // namespace vc::core
