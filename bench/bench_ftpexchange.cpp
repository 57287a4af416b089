// The exchange's file step moving one large file to and from an FTP server on loopback
// (upload: to a temporary, its size asked, renamed; download: to a temporary beside
// the target, its size checked, renamed), against its floor: plain libcurl moving the
// same file with the same options in the same run (passive, binary, the same user,
// password and limits), straight to its name, no size asked, no rename.
//
// Printed per direction: the megabytes, runs, the step's median time, the floor's, their
// ratio, and how much the process's peak memory grew over all runs of the step (the file
// is streamed: the growth stays far below the file's size). Only the ratios compare
// between runs.
//
// Size: 50 MB; ZV_BENCH_FTP_MB chooses another. Runs: 3 (ZV_BENCH_REPEAT).

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>

#include "benchsupport.h"
#include "exchange/filestep.h"
#include "support/loopbackservers.h"

namespace {

const QString kUser = QStringLiteral("poslovalnica");
const QString kPassword = QStringLiteral("ge:sl@/o#%;");

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

size_t readFile(char* buffer, size_t size, size_t count, void* user)
{
    const qint64 n = static_cast<QFile*>(user)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

size_t writeFile(char* data, size_t size, size_t count, void* user)
{
    return size_t(static_cast<QFile*>(user)->write(data, qint64(size * count)));
}

// The floor: one easy transfer with the options the step's transfers set.
void plainCurl(const exchange::FtpSettings& s, const QString& file, const QString& local, bool upload)
{
    const auto url = exchange::ftpAddress(s, s.folder, file);
    bench::check(url.has_value(), "address");
    QFile f(local);
    bench::check(f.open(upload ? QIODevice::ReadOnly : QIODevice::WriteOnly | QIODevice::Truncate), "local file");
    CURL* e = curl_easy_init();
    const QByteArray address = url->toEncoded(), user = s.user.toUtf8(), password = s.password.toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(s.stallTimeout.count() / 1000));
    if (upload) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &readFile);
        curl_easy_setopt(e, CURLOPT_READDATA, &f);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeFile);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &f);
    }
    bench::check(curl_easy_perform(e) == CURLE_OK, "plain transfer");
    curl_easy_cleanup(e);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes =
        std::max(1, std::atoi(std::getenv("ZV_BENCH_FTP_MB") ? std::getenv("ZV_BENCH_FTP_MB") : "50"));
    const int runs = bench::repeatsFrom(3);
    QTemporaryDir root, local, floorLocal;
    QDir(root.path()).mkpath(QStringLiteral("prenos"));
    const auto server = testsupport::LoopbackServer::ftp(root.path(), kUser, kPassword);
    bench::check(server->port() != 0, "FTP server");
    exchange::FtpSettings s;
    s.server = QStringLiteral("127.0.0.1:%1").arg(server->port());
    s.user = kUser;
    s.password = kPassword;
    s.folder = QStringLiteral("prenos");
    const std::int64_t bytes = std::int64_t(megabytes) * 1024 * 1024;
    {
        QFile f(QDir(local.path()).filePath(QStringLiteral("WDOK.TPS")));
        bench::check(f.open(QIODevice::WriteOnly), "sample");
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 7919) % 251);
        for (int m = 0; m < megabytes; ++m)
            f.write(block);
    }
    QFile::copy(QDir(local.path()).filePath(QStringLiteral("WDOK.TPS")),
                QDir(floorLocal.path()).filePath(QStringLiteral("floor.bin")));
    const QString serverFile = QDir(root.path()).filePath(QStringLiteral("prenos/WDOK.TPS"));

    std::printf("%-10s %6s %6s %12s %12s %8s %14s\n", "direction", "MB", "runs", "step_s", "floor_s", "ratio",
                "peak_growth_MB");
    for (const exchange::Direction d : {exchange::Direction::Upload, exchange::Direction::Download}) {
        const bool up = d == exchange::Direction::Upload;
        const exchange::FileMember& member =
            *exchange::fileMember(up ? exchange::kPrenosNabaveWDOKNaFTP : exchange::kPrenosNabaveWDOKDOLizlFTP);
        std::vector<double> step, floor;
        const long before = peakKb();
        for (int r = 0; r < runs; ++r) {
            auto start = std::chrono::steady_clock::now();
            exchange::FileStep fileStep(member, s, local.path());
            const exchange::StepOutcome o = fileStep.run();
            step.push_back(bench::seconds(std::chrono::steady_clock::now() - start));
            bench::check(o.completed() && o.bytes == bytes, "step completed");
            bench::check(QFileInfo(serverFile).size() == bytes, "whole on the server");
            start = std::chrono::steady_clock::now();
            plainCurl(s, QStringLiteral("floor.bin"), QDir(floorLocal.path()).filePath(QStringLiteral("floor.bin")),
                      up);
            floor.push_back(bench::seconds(std::chrono::steady_clock::now() - start));
        }
        const double growth = double(peakKb() - before) / 1024.0;
        const double a = bench::median(step), b = bench::median(floor);
        std::printf("%-10s %6d %6d %12.4f %12.4f %8.2f %14.1f\n", up ? "upload" : "download", megabytes, runs, a, b,
                    a / b, growth);
        std::fflush(stdout);
    }
    return 0;
}
