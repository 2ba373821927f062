// CP932 to Unicode for short map labels: the table converter against iconv
// on the same texts. Both produce a QString; iconv's descriptor is opened once.
#include "platform/text/cp932.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Converts a fixed set of map labels from CP932 to QString by two routes and reports their speed.
// The UTF-8 literals are turned into CP932 once by Labels, and that shared vector feeds each
// benchmark, so preparing the input is not part of the repeated work. The table and iconv routes
// are timed separately and then alternately in one loop for a ratio, while another benchmark times
// only the string allocation. Before main runs, a check compares both routes on every label.
const char* const kLabelsUtf8[] = {
    "国道１号", "東京駅", "新宿三丁目", "ｲﾝﾀｰﾁｪﾝｼﾞ", "首都高速3号渋谷線", "第2京浜",
    "横浜ﾍﾞｲﾌﾞﾘｯｼﾞ", "神奈川県道12号", "渋谷区役所前", "ﾊﾟｰｷﾝｸﾞｴﾘｱ", "多摩川",
    "JR山手線", "東名高速道路", "品川ｼｰｻｲﾄﾞ", "市役所", "中央公園", "①番出口",
    "府中街道(県道9号)", "成田空港第2ﾀｰﾐﾅﾙ", "さいたま新都心", "みなとみらい21",
    "環状7号線", "ｺﾝﾋﾞﾆ", "郵便局", "小学校", "〒100-0001", "北緯35度41分",
    "大阪環状線", "名古屋ｲﾝﾀｰ", "仙台東部道路", "R246", "神社", "ｶﾞｿﾘﾝｽﾀﾝﾄﾞ",
};

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        // iconv_open reports failure as -1 cast to the handle type, not as null. Throwing from the
        // constructor means the destructor does not run, so the bad handle is never passed to
        // iconv_close.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(cd_); }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts into out (outSize bytes); the output length, or 0 when in does not convert.
    size_t Convert(const std::string& in, char* out, size_t outSize)
    {
        // iconv takes a non-const input pointer although it only reads the bytes.
        char* ip = const_cast<char*>(in.data());
        char* op = out;
        size_t il = in.size(), ol = outSize;
        // A call without input puts the descriptor back into its initial state, so a label that
        // failed halfway cannot affect the next one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Invalid input, a character cut off at the end and a full output buffer all end up here
        // as 0. Empty input gives 0 as well, through the subtraction below.
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1))
            return 0;
        // iconv lowers ol by what it writes: "東京駅" takes 6 bytes in CP932, so 256 - 250 = 6.
        return outSize - ol;
    }

private:
    iconv_t cd_;
};

const std::vector<std::string>& Labels()
{
    static const std::vector<std::string> labels = [] {
        Iconv toCp932("CP932", "UTF-8");
        std::vector<std::string> result;
        for (const char* label : kLabelsUtf8) {
            char out[256];
            const size_t n = toCp932.Convert(label, out, sizeof out);
            if (n == 0)
                throw std::runtime_error(std::string("label does not convert: ") + label);
            // iconv writes no terminating zero, so the length has to be passed along.
            result.emplace_back(out, n);
        }
        return result;
    }();
    return labels;
}

size_t LabelBytes()
{
    size_t n = 0;
    for (const std::string& label : Labels())
        n += label.size();
    return n;
}

QString ThroughTable(const std::string& label) { return Cp932ToQString(label); }

QString ThroughIconv(Iconv& cd, const std::string& label)
{
    // Labels are at most 256 bytes long, and CP932 spends at least one byte on each UTF-16 unit,
    // so 256 units are enough.
    char16_t buffer[256];
    const size_t n = cd.Convert(label, reinterpret_cast<char*>(buffer), sizeof buffer);
    // The converter counts bytes while QString counts 16-bit units: 6 bytes of output make 3
    // characters. The constructor copies them, so the local buffer may go out of scope.
    return QString(reinterpret_cast<const QChar*>(buffer), qsizetype(n / 2));
}

void BM_Cp932ToQString_Table(benchmark::State& state)
{
    const auto& labels = Labels();
    for (auto _ : state) {
        for (const std::string& label : labels)
            benchmark::DoNotOptimize(ThroughTable(label));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * LabelBytes()));
    state.SetItemsProcessed(int64_t(state.iterations() * labels.size()));
}

void BM_Cp932ToQString_Iconv(benchmark::State& state)
{
    const auto& labels = Labels();
    // Naming the byte order keeps iconv from writing a byte order mark, which would become an
    // extra first character in the QString.
    Iconv cd("UTF-16LE", "CP932");
    for (auto _ : state) {
        for (const std::string& label : labels)
            benchmark::DoNotOptimize(ThroughIconv(cd, label));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * LabelBytes()));
    state.SetItemsProcessed(int64_t(state.iterations() * labels.size()));
}

// Both converters, alternating, in one benchmark: the counter iconv_over_table
// is how many times longer iconv takes for the same labels.
void BM_Cp932ToQString_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto& labels = Labels();
    Iconv cd("UTF-16LE", "CP932");
    Clock::duration table{}, viaIconv{};
    for (auto _ : state) {
        // Three time stamps split each pass into a table part and an iconv part, so a change in
        // machine load tends to hit both sums.
        const auto t0 = Clock::now();
        for (const std::string& label : labels)
            benchmark::DoNotOptimize(ThroughTable(label));
        const auto t1 = Clock::now();
        for (const std::string& label : labels)
            benchmark::DoNotOptimize(ThroughIconv(cd, label));
        const auto t2 = Clock::now();
        table += t1 - t0;
        viaIconv += t2 - t1;
    }
    state.counters["iconv_over_table"] = double(viaIconv.count()) / double(table.count());
}

// The floor both share: allocating each label's QString.
void BM_Cp932ToQString_AllocationOnly(benchmark::State& state)
{
    const auto& labels = Labels();
    for (auto _ : state) {
        for (const std::string& label : labels) {
            // Sized by CP932 bytes, an upper bound on the characters: "東京駅" reserves 6 although it
            // needs 3. Nothing is filled in, so the time is mostly allocation and release.
            QString text(qsizetype(label.size()), Qt::Uninitialized);
            benchmark::DoNotOptimize(text.data());
        }
    }
}

// The same texts must come out of both.
void CheckSameResult()
{
    Iconv cd("UTF-16LE", "CP932");
    for (const std::string& label : Labels()) {
        if (ThroughTable(label) != ThroughIconv(cd, label))
            throw std::runtime_error("converters disagree on a label");
    }
}

// The comma expression runs the check during static initialization. An exception there ends the
// program before any benchmark starts, so no timing is reported for converters that disagree.
const bool kChecked = (CheckSameResult(), true);

} // namespace

BENCHMARK(BM_Cp932ToQString_Table);
BENCHMARK(BM_Cp932ToQString_Iconv);
BENCHMARK(BM_Cp932ToQString_Ratio);
BENCHMARK(BM_Cp932ToQString_AllocationOnly);
