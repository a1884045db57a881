#pragma once

// A company made as a user makes one: a settings folder of its own, its periods imported and
// saved with orvane2-cli (built before the tests), described to the application layer by its
// CompanyPlace with a fixed clock.

#include "core/records/payimage.h"
#include "core/util/dates.h"
#include "core/yearfile/yearfile.h"
#include "session/companyplace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace orv::fixture
{

struct CliCompany {
    std::string base; // the settings folder, trailing "/"

    explicit CliCompany(const std::string &name)
    {
        namespace fs = std::filesystem;
        base = (fs::temp_directory_path() / ("orv-ws-" + name + "-" + std::to_string(::getpid())))
                   .string() +
               "/";
        fs::remove_all(base);
        fs::create_directories(base);
    }
    ~CliCompany() { std::filesystem::remove_all(base); }
    CliCompany(const CliCompany &) = delete;
    CliCompany &operator=(const CliCompany &) = delete;

    // orvane2-cli with `args`, `input` on its standard input: its standard output. A failure
    // fails the test with the command's standard error.
    std::string cli(const std::string &args, const std::string &input = {}) const
    {
        const std::string in = base + "stdin";
        std::ofstream(in) << input;
        const std::string cmd = std::string(ORV_BIN_DIR) + "/orvane2-cli --base '" + base + "' " +
                                args + " <'" + in + "' 2>'" + base + "stderr'";
        std::string out;
        FILE *p = ::popen(cmd.c_str(), "r");
        if (!p)
            return out;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        const int rc = ::pclose(p);
        EXPECT_EQ(rc, 0) << args << ": " << readAll(base + "stderr");
        return out;
    }
    // Imports `json` as period `k` of `year` and saves it computed.
    void saveRun(int year, int k, const std::string &json) const
    {
        cli("period import --year " + std::to_string(year) + " --period " + std::to_string(k),
            json);
        cli("calc --year " + std::to_string(year) + " --period " + std::to_string(k) + " --save");
    }
    static std::string readAll(const std::string &path)
    {
        std::ifstream f(path);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    CompanyPlace place(Date today = Date{2026, 12, 14}) const
    {
        CompanyPlace p = CompanyPlace::of(ORV_BIN_DIR "/", base, "");
        p.today = [today] { return today; };
        return p;
    }
    // The yearly file of `year`, and period `k` of it as saved.
    std::string yearFile(int year) const { return place().dataDir + yearFileNameForYear(year); }
    PayImage saved(int year, int k) const
    {
        PayImage img;
        const Status s = OpenPeriod(yearFile(year), k, img);
        EXPECT_TRUE(s) << s.message();
        return img;
    }
};

} // namespace orv::fixture
