// Replays saved fuzz inputs without libFuzzer: runs LLVMFuzzerTestOneInput over every regular
// file of the folders (or files) named on the command line, so a plain compiler build keeps the
// corpus and past findings passing. A failed property aborts with the input named first.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
// Present only in sanitizer builds: called before a sanitizer ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

std::vector<char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plain buffer, not a string: a leak report runs the death callback after the program's
// objects are destroyed.
char currentInput[4096] = "(before the first input)";
std::size_t currentLength = std::strlen(currentInput);

void setCurrent(const std::string& text) {
    currentLength = std::min(text.size(), sizeof currentInput);
    std::memcpy(currentInput, text.data(), currentLength);
}

// Only write(2) here: it also runs from the SIGABRT handler.
void reportCurrent() {
    static const char kPrefix[] = "while replaying ";
    ssize_t ignored = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    ignored = write(STDERR_FILENO, currentInput, currentLength);
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

void onAbort(int) {
    reportCurrent();
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else if (std::filesystem::is_regular_file(arg)) {
            inputs.push_back(arg);
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    // Sorted, so a failure points at the same file on every run.
    std::sort(inputs.begin(), inputs.end());
    // A failed property or an escaped exception aborts; a sanitizer report ends the process
    // its own way. Either way the input is named.
    std::signal(SIGABRT, onAbort);
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback(reportCurrent);
    }
    for (const auto& path : inputs) {
        setCurrent(path.string());
        const std::vector<char> bytes = readFile(path);
        // An empty input still goes in through a valid pointer, as libFuzzer's would.
        static const uint8_t kNothing = 0;
        LLVMFuzzerTestOneInput(
            bytes.empty() ? &kNothing : reinterpret_cast<const uint8_t*>(bytes.data()),
            bytes.size());
    }
    // What a leak check finds at exit belongs to no one input.
    setCurrent("every input, at exit (a leak)");
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
