// Stand-in for the fiscal console program in tests:
//
//   zv_fiscal_console racun TxtDatoteka REQUEST 0 REPLY
//
// Takes exactly these five arguments (anything else: exit code 64). Keeps what it got
// in its working folder: "zv_fiscal_console.args" (the arguments, each followed by a
// zero byte) and "zv_fiscal_console.request" (a copy of the request); with a picture, the
// digits of its QR code in "zv_fiscal_console.qr". Checks the
// request's shape (22 lines, each ended by CR LF, line 6 the invoice number in digits);
// a request of another shape gets a reply "NP" / "NP" / the reason, and exit code 2.
//
// Otherwise it answers as its own settings file says: "zv_fiscal_console.conf" in its
// working folder, lines "key=value":
//   mode=ok        reply: ZOI (32 characters), EOR (36), an empty line (the default)
//   mode=np        first line "NP ..."           mode=np2    second line "NP ..."
//   mode=error     third line: the value of "error" (default "Napaka povezave")
//   mode=twolines  ZOI and EOR only              mode=long   ZOI and EOR of 40 characters
//   mode=noreply   no reply, exit code 0         mode=exit   no reply, exit code "code"
//   mode=crash     aborts                        mode=hang   sleeps an hour
//   mode=copy      reply: the bytes of the file named by "reply" (any reply at all)
//   delay=N        waits N seconds before it answers
//   wait=PATH      waits until the file PATH exists (at most an hour) before it answers,
//                  having written "zv_fiscal_console.waiting" in its working folder
// ZOI and EOR are derived from the request's bytes, so one request always gets the same
// marks. With a reply it writes the picture "VPRac" + number + ".JPG" beside the reply: a
// JPEG image of the invoice's QR code, whose 60 digits are the ZOI as a decimal number of
// 39 digits, the firm's tax number (8), the time of the invoice as yymmddhhmmss and a
// check digit (the sum of the 59 digits before it, modulo 10); the image's comment names
// the EOR.

#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <zint.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path + ".part", std::ios::binary);
    out << bytes;
    out.close();
    std::filesystem::rename(path + ".part", path);
}

std::map<std::string, std::string> settings()
{
    std::map<std::string, std::string> out;
    std::ifstream in("zv_fiscal_console.conf");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Hex digits derived from the bytes (FNV-1a, stirred on for as many digits as asked).
std::string digest(const std::string& bytes, std::size_t digits, std::uint64_t seed)
{
    std::uint64_t h = 14695981039346656037ull ^ seed;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    std::string out;
    static const char* hex = "0123456789abcdef";
    while (out.size() < digits) {
        h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ull;
        out += hex[h & 15];
    }
    return out;
}

// The decimal digits of a number written in hex digits.
std::string hexToDecimal(const std::string& hex)
{
    std::string decimal = "0";  // least significant digit first
    for (const char h : hex) {
        int carry = h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0';
        for (char& d : decimal) {
            const int v = (d - '0') * 16 + carry;
            d = char('0' + v % 10);
            carry = v / 10;
        }
        for (; carry; carry /= 10)
            decimal += char('0' + carry % 10);
    }
    return {decimal.rbegin(), decimal.rend()};
}

// The QR code's digits for the ZOI, the firm's tax number and the request's time
// ("2026-12-17T10:05:00").
std::string qrDigits(const std::string& zoi, const std::string& taxNumber, const std::string& time)
{
    std::string digits = hexToDecimal(zoi);
    if (digits.size() < 39)
        digits.insert(0, 39 - digits.size(), '0');
    std::string tax = taxNumber.substr(0, 8);
    tax.insert(0, 8 - tax.size(), '0');
    digits += tax;
    for (const std::size_t at : {2, 5, 8, 11, 14, 17})  // yy mm dd hh mm ss
        digits += at + 2 <= time.size() ? time.substr(at, 2) : std::string("00");
    int sum = 0;
    for (const char d : digits)
        sum += std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : 0;
    return digits + char('0' + sum % 10);
}

// Writes the QR code of `digits` as a JPEG image, its comment naming the EOR.
bool writeQrPicture(const std::string& path, const std::string& digits, const std::string& eor)
{
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = BARCODE_QRCODE;
    symbol->scale = 4;
    symbol->output_options |= BARCODE_QUIET_ZONES;  // the white margin a reader needs
    const bool drawn = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(digits.data()),
                                                  int(digits.size()), 0) < ZINT_ERROR;
    QImage image;
    if (drawn && symbol->bitmap)
        image = QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, 3 * symbol->bitmap_width,
                       QImage::Format_RGB888)
                    .copy();
    ZBarcode_Delete(symbol);
    if (image.isNull())
        return false;
    const std::string part = path + ".part";
    QImageWriter writer(QString::fromStdString(part), QByteArrayLiteral("jpeg"));
    writer.setQuality(95);
    writer.setText(QStringLiteral("EOR"), QString::fromStdString(eor));
    if (!writer.write(image))
        return false;
    std::filesystem::rename(part, path);
    return true;
}

std::vector<std::string> crlfLines(const std::string& bytes, bool& wellFormed)
{
    std::vector<std::string> lines;
    wellFormed = true;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            wellFormed = false;
            lines.push_back(bytes.substr(at));
            break;
        }
        const std::string line = bytes.substr(at, end - at);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            wellFormed = false;
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    {
        std::ofstream args("zv_fiscal_console.args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\0';
    }
    if (argc != 6 || std::string(argv[1]) != "racun" || std::string(argv[2]) != "TxtDatoteka" ||
        std::string(argv[4]) != "0") {
        std::fputs("usage: zv_fiscal_console racun TxtDatoteka REQUEST 0 REPLY\n", stderr);
        return 64;
    }
    const std::string requestPath = argv[3];
    const std::string replyPath = argv[5];
    const std::string request = readAll(requestPath);
    writeAll("zv_fiscal_console.request", request);
    std::printf("zahteva %s\n", requestPath.c_str());
    std::fflush(stdout);

    bool wellFormed = false;
    const std::vector<std::string> lines = crlfLines(request, wellFormed);
    std::string problem;
    if (!wellFormed)
        problem = "vrstice niso zakljucene s CR LF";
    else if (lines.size() != 22)
        problem = "zahteva ima " + std::to_string(lines.size()) + " vrstic namesto 22";
    else if (lines[5].empty() || lines[5].find_first_not_of("0123456789") != std::string::npos)
        problem = "stevilka racuna ni pravilna";
    if (!problem.empty()) {
        writeAll(replyPath, "NP\r\nNP\r\nZahteva ni pravilna: " + problem + "\r\n");
        return 2;
    }

    auto conf = settings();
    const std::string mode = conf.count("mode") ? conf["mode"] : "ok";
    if (conf.count("delay"))
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(conf["delay"].c_str())));
    if (conf.count("wait")) {
        writeAll("zv_fiscal_console.waiting", "");
        const auto until = std::chrono::steady_clock::now() + std::chrono::hours(1);
        while (!std::filesystem::exists(conf["wait"]) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (mode == "crash")
        std::abort();
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
    }
    if (mode == "noreply")
        return 0;
    if (mode == "exit")
        return std::atoi(conf.count("code") ? conf["code"].c_str() : "1");

    const bool longMarks = mode == "long";
    const std::string zoi = digest(request, longMarks ? 40 : 32, 1);
    const std::string hex = digest(request, 32, 2);
    std::string eor = hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) +
                      '-' + hex.substr(20, 12);
    if (longMarks)
        eor += "-long";
    std::string reply;
    if (mode == "copy")
        reply = readAll(conf["reply"]);
    else if (mode == "np")
        reply = "NP ZOI ni izracunan\r\nNP\r\n\r\n";
    else if (mode == "np2")
        reply = zoi + "\r\nNP EOR ni prejet\r\n\r\n";
    else if (mode == "error")
        reply = zoi + "\r\n" + eor + "\r\n" + (conf.count("error") ? conf["error"] : "Napaka povezave") + "\r\n";
    else if (mode == "twolines")
        reply = zoi + "\r\n" + eor + "\r\n";
    else
        reply = zoi + "\r\n" + eor + "\r\n\r\n";
    writeAll(replyPath, reply);

    const std::filesystem::path picture =
        std::filesystem::path(replyPath).parent_path() / ("VPRac" + lines[5] + ".JPG");
    const std::string digits = qrDigits(zoi, lines[0], lines[1]);
    writeAll("zv_fiscal_console.qr", digits + "\n");
    if (!writeQrPicture(picture.string(), digits, eor))
        std::fputs("slike QR kode ni mogoce zapisati\n", stderr);  // the reply stands; the prints show no picture
    std::printf("odgovor %s\n", replyPath.c_str());
    return 0;
}
