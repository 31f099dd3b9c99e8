// The movie decoder: JPEG pictures through libjpeg's raw-data output into the
// tiled planes, and big-endian PCM sound blocks.
#include "sdk/qmv/qmv.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "sdk/os/os.h"
#include "sdk/qmv/qmv_jpeg.h"

namespace {

// Rows libjpeg hands over per raw-data call: one 4:2:0 unit of luminance and
// the colour-difference rows that go with it.
constexpr std::uint32_t kLumaRows = 16u;
constexpr std::uint32_t kChromaRows = 8u;

// The row pointers of one call, laid out in the caller's work area.
struct RowPointers {
  JSAMPROW y[kLumaRows];
  JSAMPROW u[kChromaRows];
  JSAMPROW v[kChromaRows];
};
static_assert(sizeof(RowPointers) <= QMV_WORK_SIZE, "the row pointers live in the work area");
static_assert(alignof(RowPointers) <= 32, "the work area is 32-byte aligned");

struct Decoder {
  jpeg_decompress_struct cinfo;
  qmvjpeg::ErrorExit error;
  bool tried = false;
  bool ready = false;
};
Decoder s_Decoder;

// One decode's arguments.
struct Job {
  const void* data;
  std::uint32_t size;
  std::uint8_t *y, *u, *v;
  std::uint32_t xSize, ySize;
  RowPointers* rows;
};
Job s_Job;

// Copies rows [row, row + count) of a strip of linear rows into a tiled plane.
void TileRows(JSAMPROW* strip, std::uint32_t count, std::uint8_t* plane, std::uint32_t width, std::uint32_t row) {
  for (std::uint32_t r = 0; r < count; ++r) {
    const std::uint8_t* from = strip[r];
    const std::uint32_t y = row + r;
    for (std::uint32_t x = 0; x < width; x += 8u) std::memcpy(plane + QMVPlaneOffset(width, x, y), from + x, 8u);
  }
}

// Whether the header read describes the picture the planes take.
const char* FormatProblem(const jpeg_decompress_struct& c, std::uint32_t xSize, std::uint32_t ySize) {
  if (c.image_width != xSize || c.image_height != ySize) return "its size is not the movie's";
  if (c.num_components != 3 || c.jpeg_color_space != JCS_YCbCr) return "it is not YCbCr";
  if (c.progressive_mode || c.arith_code || c.data_precision != 8) return "it is not a baseline JPEG";
  const jpeg_component_info* comp = c.comp_info;
  if (comp[0].h_samp_factor != 2 || comp[0].v_samp_factor != 2 || comp[1].h_samp_factor != 1 ||
      comp[1].v_samp_factor != 1 || comp[2].h_samp_factor != 1 || comp[2].v_samp_factor != 1)
    return "its sampling is not 4:2:0";
  return nullptr;
}

// The decode proper, between the error manager's jump point and its target.
// Nothing here owns anything that a jump out would leak: libjpeg's own
// memory goes with jpeg_abort_decompress.
int Decode(const Job& job) {
  const void* data = job.data;
  const std::uint32_t size = job.size, xSize = job.xSize, ySize = job.ySize;
  std::uint8_t *y = job.y, *u = job.u, *v = job.v;
  RowPointers* rows = job.rows;
  jpeg_decompress_struct& c = s_Decoder.cinfo;
  jpeg_mem_src(&c, static_cast<const unsigned char*>(data), size);
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
    OSReport("QMVVideoDecode: refused: the component holds no picture\n");
    return QMV_VIDEO_BAD_FORMAT;
  }
  if (const char* problem = FormatProblem(c, xSize, ySize)) {
    OSReport("QMVVideoDecode: refused a %ux%u picture for a %ux%u movie: %s\n", c.image_width, c.image_height, xSize,
             ySize, problem);
    jpeg_abort_decompress(&c);
    return QMV_VIDEO_BAD_FORMAT;
  }
  c.raw_data_out = TRUE;
  c.do_fancy_upsampling = FALSE;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&c);
  // One strip of linear rows per plane, from libjpeg's pool for this image.
  JSAMPARRAY strip[3];
  strip[0] = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, xSize, kLumaRows);
  strip[1] = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, xSize / 2u, kChromaRows);
  strip[2] = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, xSize / 2u, kChromaRows);
  for (std::uint32_t r = 0; r < kLumaRows; ++r) rows->y[r] = strip[0][r];
  for (std::uint32_t r = 0; r < kChromaRows; ++r) rows->u[r] = strip[1][r], rows->v[r] = strip[2][r];
  JSAMPARRAY planes[3] = {rows->y, rows->u, rows->v};
  while (c.output_scanline < ySize) {
    const std::uint32_t row = c.output_scanline;
    if (jpeg_read_raw_data(&c, planes, kLumaRows) != kLumaRows) {
      OSReport("QMVVideoDecode: the picture ended at row %u of %u\n", row, ySize);
      jpeg_abort_decompress(&c);
      return QMV_VIDEO_BAD_DATA;
    }
    TileRows(rows->y, kLumaRows, y, xSize, row);
    TileRows(rows->u, kChromaRows, u, xSize / 2u, row / 2u);
    TileRows(rows->v, kChromaRows, v, xSize / 2u, row / 2u);
  }
  jpeg_finish_decompress(&c);
  return QMV_VIDEO_OK;
}

// The jump point: it keeps nothing of its own across libjpeg, so that a jump
// back finds every value where it was (the job lies in static memory).
int DecodeGuarded() {
  if (setjmp(s_Decoder.error.jump) != 0) {
    OSReport("QMVVideoDecode: the picture cannot be decoded: %s\n", s_Decoder.error.message);
    jpeg_abort_decompress(&s_Decoder.cinfo);
    return QMV_VIDEO_BAD_DATA;
  }
  return Decode(s_Job);
}

}  // namespace

bool QMVInit() {
  if (s_Decoder.tried) return s_Decoder.ready;
  s_Decoder.tried = true;
  s_Decoder.cinfo.err = qmvjpeg::InstallErrorExit(&s_Decoder.error);
  if (setjmp(s_Decoder.error.jump) != 0) {
    OSReport("QMVInit: libjpeg cannot start: %s\n", s_Decoder.error.message);
    return false;
  }
  jpeg_create_decompress(&s_Decoder.cinfo);
  s_Decoder.ready = true;
  return true;
}

bool QMVVideoSizeIsValid(std::uint32_t xSize, std::uint32_t ySize) {
  return xSize >= QMV_VIDEO_UNIT && ySize >= QMV_VIDEO_UNIT && xSize <= QMV_VIDEO_MAX_SIDE &&
         ySize <= QMV_VIDEO_MAX_SIDE && xSize % QMV_VIDEO_UNIT == 0 && ySize % QMV_VIDEO_UNIT == 0;
}

int QMVVideoDecode(const void* data, std::uint32_t size, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                   std::uint32_t xSize, std::uint32_t ySize, void* work) {
  if (!s_Decoder.ready) {
    OSReport("QMVVideoDecode: refused: QMVInit has not run\n");
    return QMV_VIDEO_NOT_READY;
  }
  if (data == nullptr || y == nullptr || u == nullptr || v == nullptr || work == nullptr ||
      !QMVVideoSizeIsValid(xSize, ySize)) {
    OSReport("QMVVideoDecode: refused: no data, planes or work area, or a %ux%u picture\n", xSize, ySize);
    return QMV_VIDEO_BAD_ARGUMENT;
  }
  s_Job = Job{data, size, y, u, v, xSize, ySize, static_cast<RowPointers*>(work)};
  return DecodeGuarded();
}

std::uint32_t QMVAudioDecode(std::int16_t* dest, std::uint32_t destFrames, const void* data, std::uint32_t size,
                             int flag) {
  if (dest == nullptr || data == nullptr || size < QMV_SOUND_HEADER_BYTES) {
    OSReport("QMVAudioDecode: refused a block of %u bytes\n", size);
    return 0;
  }
  const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
  const std::uint32_t frames = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  const std::uint64_t need = QMV_SOUND_HEADER_BYTES + std::uint64_t(frames) * QMV_SOUND_FRAME_BYTES;
  if (need > size || frames > destFrames) {
    OSReport("QMVAudioDecode: refused %u frames in a block of %u bytes for room of %u frames\n", frames, size,
             destFrames);
    return 0;
  }
  p += QMV_SOUND_HEADER_BYTES;
  for (std::uint32_t i = 0; i < 2u * frames; ++i, p += 2)
    dest[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
  return frames;
}
