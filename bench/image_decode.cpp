// Decoding and showing a 4000 x 3000 picture in a binary image vek against
// reading the same file with the toolkit's image reader (BMP, and TIFF where
// its TIFF plugin is installed) and with libtiff's TIFFReadRGBAImage, in the
// same run. The vek's pictures are a 24-bit BMP and an 8-bit palette TIFF
// stored uncompressed and LZW (the vek shows grey and palette TIFF pages).
#include "bench/ratios.h"
#include "fuzz/fuzz_desk.h"
#include "kernel/services/ZoClassManager.h"
#include "platform/outside/Zobits/Zobits.h"
#include "tests/veks/media/image/pictures.h"
#include "wrapper/NxRectangle.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <tiffio.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// The folder is removed with this object, so the paths are good only while it lives; the byte
// copies do not depend on the files.
struct Pictures {
  QTemporaryDir dir;
  std::string bmp, tiffNone, tiffLzw;
  zopics::Bytes bmpBytes, noneBytes, lzwBytes;
};

Pictures &pictures() {
  // Built on the first call and kept until the program exits, so every benchmark reads the same
  // pictures and the folder outlasts the runs.
  static Pictures p = [] {
    Pictures q;
    q.bmp = q.dir.filePath("big.bmp").toStdString();
    q.tiffNone = q.dir.filePath("big.tif").toStdString();
    q.tiffLzw = q.dir.filePath("big-lzw.tif").toStdString();
    q.bmpBytes = zopics::makeBmp({24, false, true}, kWidth, kHeight);
    zopics::writeFile(q.bmp, q.bmpBytes);
    zopics::TiffPage page;
    page.width = kWidth, page.height = kHeight, page.depth = 8, page.photo = zopics::Photo::Palette;
    // 3,000 rows in strips of 16 make 188 strips, the last holding 8 rows.
    page.rowsPerStrip = 16;
    zopics::writeTiff(q.tiffNone, {page});
    // The same page is written again with only its compression changed, so the two TIFF results
    // differ by the cost of LZW.
    page.compression = COMPRESSION_LZW;
    zopics::writeTiff(q.tiffLzw, {page});
    // Read back into memory because the vek and QImageReader are given bytes, while libtiff opens
    // the file by its path.
    q.noneBytes = zopics::readFile(q.tiffNone);
    q.lzwBytes = zopics::readFile(q.tiffLzw);
    return q;
  }();
  return p;
}

// Returns a reference so that `makeVek` can store the vek through it. It is null until then, and
// `showInVek` uses it unchecked, so `makeVek` must have succeeded first.
ZoSimpleVek *&vek() {
  static ZoSimpleVek *v = nullptr;
  return v;
}

// The vek on the shown desk top, 300 x 200, stretching its picture to itself.
bool makeVek() {
  fuzzdesk::start("bench_image_decode", {"-ZODIR", pf::toSystemPath(ZO_BENCH_HOME)});
  pf::showWindow(NxGWrap::GetBaseWindowHandle(), pf::sw::Show);
  ZoClassManager *classes = fuzzdesk::desk()->get_classmanager();
  // A missing class manager or class ends as a null vek, which the test below turns into false.
  ZoClass *cls = classes ? classes->ClassAt("ZoBinaryImageVek", ZO_VEKCLASS) : nullptr;
  vek() = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  NxRectangle area(10, 10, 300, 200);
  if (!vek() || !vek()->create(nullptr, &area, 1, NXBORDER_SOLID)) return false;
  vek()->show();
  return true;
}

// Each iteration gives the vek the picture's bytes: it copies them, decodes
// them and shows the picture.
void showInVek(benchmark::State &state, const zopics::Bytes &bytes) {
  ZoBinary binary(bytes.data(), std::uint32_t(bytes.size()));
  ZoBasicObject *value = &binary;
  for (auto _ : state) {
    // The property takes the address of an object pointer, hence `value` beside `binary`; both are
    // made once, outside the timing.
    vek()->get_model()->set_value(const_cast<char *>("Binary"), &value);
    // Messages left pending by the new value are handled inside the iteration, so the work they
    // bring is timed too.
    pf::processPendingMessages();
  }
}

void readerFromMemory(benchmark::State &state, const zopics::Bytes &bytes, const char *format) {
  // This copy is made before the timing. Each iteration then opens a fresh buffer over it, so
  // reading starts at the first byte.
  const QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    // A failed read returns a null image of width 0, so this catches it as well as a picture of
    // the wrong size.
    if (image.width() != kWidth) state.SkipWithError("the reader failed");
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The file decoded into a new block of memory each time, as a reader does.
void rgbaImage(benchmark::State &state, const std::string &file) {
  for (auto _ : state) {
    // Plain `new[]` leaves the 12 million pixels, 48,000,000 bytes, unset; `std::make_unique`
    // would zero them and add that to libtiff's time.
    std::unique_ptr<std::uint32_t[]> raster(new std::uint32_t[std::size_t(kWidth) * kHeight]);
    TIFF *t = TIFFOpen(file.c_str(), "r");
    // The last argument, 0, lets libtiff carry on past errors in the image data. Opening and
    // closing the file are part of the timing.
    if (!t || !TIFFReadRGBAImage(t, kWidth, kHeight, raster.get(), 0)) state.SkipWithError("libtiff failed");
    if (t) TIFFClose(t);
    benchmark::DoNotOptimize(raster.get());
  }
}

void BM_VekBmp24(benchmark::State &s) { showInVek(s, pictures().bmpBytes); }
void BM_QtReaderBmp24(benchmark::State &s) { readerFromMemory(s, pictures().bmpBytes, "bmp"); }
void BM_VekTiffNone(benchmark::State &s) { showInVek(s, pictures().noneBytes); }
void BM_VekTiffLzw(benchmark::State &s) { showInVek(s, pictures().lzwBytes); }
void BM_ReadRGBATiffNone(benchmark::State &s) { rgbaImage(s, pictures().tiffNone); }
void BM_ReadRGBATiffLzw(benchmark::State &s) { rgbaImage(s, pictures().tiffLzw); }
void BM_QtReaderTiffNone(benchmark::State &s) { readerFromMemory(s, pictures().noneBytes, "tiff"); }
void BM_QtReaderTiffLzw(benchmark::State &s) { readerFromMemory(s, pictures().lzwBytes, "tiff"); }

bool qtReadsTiff() { return QImageReader::supportedImageFormats().contains("tiff"); }

}  // namespace

int main(int argc, char **argv) {
  // Comes first because it starts the desk that the vek needs; without a vek there is nothing to
  // compare, so the program ends with 1.
  if (!makeVek()) {
    std::fprintf(stderr, "the binary image vek could not be made from %s\n", ZO_BENCH_HOME);
    return 1;
  }
  // Makes the pictures now, so that writing and compressing them does not fall into the first
  // benchmark that asks for them.
  pictures();
  // Each vek run is registered beside the reader it is compared with, so the two are measured
  // close together.
  for (auto *b : {benchmark::RegisterBenchmark("VekBmp24", BM_VekBmp24),
                  benchmark::RegisterBenchmark("QtReaderBmp24", BM_QtReaderBmp24),
                  benchmark::RegisterBenchmark("VekTiffNone", BM_VekTiffNone),
                  benchmark::RegisterBenchmark("ReadRGBATiffNone", BM_ReadRGBATiffNone),
                  benchmark::RegisterBenchmark("VekTiffLzw", BM_VekTiffLzw),
                  benchmark::RegisterBenchmark("ReadRGBATiffLzw", BM_ReadRGBATiffLzw)})
    b->Unit(benchmark::kMillisecond)->MinTime(3.0);
  // Without the plugin these two benchmarks are not registered, and the flag goes into the report
  // so that it does not ask for their results.
  const bool qtTiff = qtReadsTiff();
  if (qtTiff) {
    benchmark::RegisterBenchmark("QtReaderTiffNone", BM_QtReaderTiffNone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::RegisterBenchmark("QtReaderTiffLzw", BM_QtReaderTiffLzw)->Unit(benchmark::kMillisecond)->MinTime(3.0);
  }
  return runWithRatios(&argc, argv, [qtTiff](const RatioReporter &r) {
    // The library appends the minimum time to a run's name, giving "VekBmp24/min_time:3.000". This
    // text must change together with the `MinTime(3.0)` calls, or the ratios find no runs.
    const std::string t = "/min_time:3.000";
    r.ratio("24-bit BMP, vek / QImageReader", "VekBmp24" + t, "QtReaderBmp24" + t);
    r.ratio("8-bit TIFF, vek / TIFFReadRGBAImage", "VekTiffNone" + t, "ReadRGBATiffNone" + t);
    r.ratio("8-bit LZW TIFF, vek / TIFFReadRGBAImage", "VekTiffLzw" + t, "ReadRGBATiffLzw" + t);
    if (qtTiff) {
      r.ratio("8-bit TIFF, vek / QImageReader", "VekTiffNone" + t, "QtReaderTiffNone" + t);
      r.ratio("8-bit LZW TIFF, vek / QImageReader", "VekTiffLzw" + t, "QtReaderTiffLzw" + t);
    } else {
      std::printf("QImageReader has no TIFF plugin here: TIFF is compared with libtiff only\n");
    }
  });
}
