#include "support/zone_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_zoneRead{false};

template<typename F>
F nextDefinition(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The executable's definitions take the place of the C library's for every library of the process;
// each marks the zone as read and calls the C library's own.
extern "C" {

struct tm *localtime_r(const time_t *time, struct tm *out) noexcept
{
    g_zoneRead = true;
    static const auto real = nextDefinition<struct tm *(*)(const time_t *, struct tm *)>("localtime_r");
    return real(time, out);
}

struct tm *localtime(const time_t *time) noexcept
{
    g_zoneRead = true;
    static const auto real = nextDefinition<struct tm *(*)(const time_t *)>("localtime");
    return real(time);
}

time_t mktime(struct tm *time) noexcept
{
    g_zoneRead = true;
    static const auto real = nextDefinition<time_t (*)(struct tm *)>("mktime");
    return real(time);
}

void tzset() noexcept
{
    g_zoneRead = true;
    static const auto real = nextDefinition<void (*)()>("tzset");
    real();
}

// The C library's lookup, without asking the dynamic linker for it (which may itself read the
// environment); QTimeZone::systemTimeZone reads TZ through it.
char *getenv(const char *name) noexcept
{
    if (std::strcmp(name, "TZ") == 0)
        g_zoneRead = true;
    const size_t length = std::strlen(name);
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    }
    return nullptr;
}

} // extern "C"

namespace zone_probe {

namespace {

class Recorder : public ::testing::EmptyTestEventListener
{
public:
    explicit Recorder(std::string path) : m_path(std::move(path)) {}

    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        m_all = g_zoneRead.exchange(false);
    }

    // A read before a suite starts comes from the previous suite's tear-down; a read between the
    // suite's start and its test's from the suite's own set-up.
    void OnTestSuiteStart(const ::testing::TestSuite &) override
    {
        if (g_zoneRead.exchange(false) && !m_lastSuite.empty())
            m_suites.insert(m_lastSuite);
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        if (g_zoneRead.exchange(false))
            m_suites.insert(test.test_suite_name());
    }

    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
        m_ran[test.test_suite_name()].push_back(name);
        m_lastSuite = test.test_suite_name();
        if (g_zoneRead.exchange(false))
            m_tests.insert(name);
    }

    void OnTestProgramEnd(const ::testing::UnitTest &) override
    {
        if (g_zoneRead.exchange(false) && !m_lastSuite.empty())
            m_suites.insert(m_lastSuite);
        std::set<std::string> names = m_tests;
        for (const auto &[suite, tests] : m_ran) {
            if (m_all || m_suites.count(suite))
                names.insert(tests.begin(), tests.end());
        }
        std::ofstream out(m_path, std::ios::trunc);
        for (const std::string &name : names)
            out << name << '\n';
        out.close();
        if (!out) {
            // The runs in the other zones then find no list and fail.
            std::remove(m_path.c_str());
            std::fprintf(stderr, "[zone probe] cannot write %s\n", m_path.c_str());
            return;
        }
        std::printf("[zone probe] %zu tests read the time zone (%s)\n", names.size(), m_path.c_str());
    }

private:
    std::string m_path;
    bool m_all = false;
    std::string m_lastSuite;
    std::set<std::string> m_tests;
    std::set<std::string> m_suites;
    std::map<std::string, std::vector<std::string>> m_ran;
};

} // namespace

bool install()
{
    if (const char *rerun = std::getenv("VELLORAN_ZONE_RERUN")) {
        std::ifstream in(rerun);
        if (!in) {
            std::fprintf(stderr, "[zone probe] no list of the tests that read the time zone at %s: "
                                 "run the program in the machine's zone first\n", rerun);
            return false;
        }
        std::string filter;
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty())
                continue;
            filter += (filter.empty() ? "" : ":") + line;
            ++count;
        }
        // An empty positive pattern list would take every test: "-*" takes none.
        GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
        std::printf("[zone probe] %d tests that read the time zone run again here (%s)\n", count, rerun);
    }
    if (const char *probe = std::getenv("VELLORAN_ZONE_PROBE")) {
        std::remove(probe);
        ::testing::UnitTest::GetInstance()->listeners().Append(new Recorder(probe));
    }
    return true;
}

} // namespace zone_probe
