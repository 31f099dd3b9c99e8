// The codec's host side: libjpeg's ordinary compression and decompression,
// for the tools that encode the movies and the tests that check the decoder.
#include "sdk/qmv/qmv_host.h"

#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>

#include "sdk/qmv/qmv.h"
#include "sdk/qmv/qmv_jpeg.h"

namespace {

// libjpeg's memory destination allocates with malloc; this hands the bytes
// over and frees them.
void TakeBytes(unsigned char* bytes, unsigned long size, std::vector<std::uint8_t>* out) {
  out->assign(bytes, bytes + size);
  std::free(bytes);
}

// Between the jump point and libjpeg: nothing here needs unwinding.
void Compress(jpeg_compress_struct* c, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
              const QMVHostJpegOptions& options, unsigned char** bytes, unsigned long* size) {
  jpeg_mem_dest(c, bytes, size);
  c->image_width = width;
  c->image_height = height;
  c->input_components = 3;
  c->in_color_space = JCS_RGB;
  jpeg_set_defaults(c);
  jpeg_set_colorspace(c, options.greyscale ? JCS_GRAYSCALE : JCS_YCbCr);
  const int luma = options.fullChroma ? 1 : 2;
  c->comp_info[0].h_samp_factor = c->comp_info[0].v_samp_factor = luma;
  for (int i = 1; i < c->num_components; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
  jpeg_set_quality(c, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(c);
  c->dct_method = JDCT_ISLOW;
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(c->next_scanline) * width * 3u);
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
}

void Decompress(jpeg_decompress_struct* c, const void* data, std::uint32_t size, QMVHostDecoding decoding,
                std::vector<std::uint8_t>* out, std::uint32_t* width, std::uint32_t* height) {
  jpeg_mem_src(c, static_cast<const unsigned char*>(data), size);
  jpeg_read_header(c, TRUE);
  c->dct_method = JDCT_ISLOW;
  if (decoding == QMV_HOST_YCBCR_REPEATED) {
    c->out_color_space = JCS_YCbCr;
    c->do_fancy_upsampling = FALSE;
  } else {
    c->out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(c);
  *width = c->output_width;
  *height = c->output_height;
  out->assign(static_cast<std::size_t>(c->output_width) * c->output_height * 3u, 0);
  while (c->output_scanline < c->output_height) {
    JSAMPROW row = out->data() + static_cast<std::size_t>(c->output_scanline) * c->output_width * 3u;
    jpeg_read_scanlines(c, &row, 1);
  }
  jpeg_finish_decompress(c);
}

// One encode or decode: libjpeg's object, its error manager and every value
// used on both sides of the jump point, in memory that a jump back leaves
// as it was.
struct EncodeJob {
  jpeg_compress_struct c;
  qmvjpeg::ErrorExit error;
  const std::uint8_t* rgb;
  std::uint32_t width, height;
  QMVHostJpegOptions options;
  // libjpeg's memory destination keeps this pointer current as it grows the
  // buffer, so after a jump it still names what is to be freed.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
};

struct DecodeJob {
  jpeg_decompress_struct c;
  qmvjpeg::ErrorExit error;
  const void* data;
  std::uint32_t size;
  QMVHostDecoding decoding;
  std::vector<std::uint8_t>* out;
  std::uint32_t width = 0, height = 0;
};

bool Encode(EncodeJob* job) {
  job->c.err = qmvjpeg::InstallErrorExit(&job->error);
  if (setjmp(job->error.jump) != 0) {
    jpeg_destroy_compress(&job->c);
    std::free(job->bytes);
    job->bytes = nullptr;
    return false;
  }
  jpeg_create_compress(&job->c);
  Compress(&job->c, job->rgb, job->width, job->height, job->options, &job->bytes, &job->size);
  jpeg_destroy_compress(&job->c);
  return true;
}

bool Decode(DecodeJob* job) {
  job->c.err = qmvjpeg::InstallErrorExit(&job->error);
  if (setjmp(job->error.jump) != 0) {
    jpeg_destroy_decompress(&job->c);
    return false;
  }
  jpeg_create_decompress(&job->c);
  Decompress(&job->c, job->data, job->size, job->decoding, job->out, &job->width, &job->height);
  jpeg_destroy_decompress(&job->c);
  return true;
}

}  // namespace

bool QMVHostEncodeJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                       const QMVHostJpegOptions& options, std::vector<std::uint8_t>* out, std::string* why) {
  if (rgb == nullptr || out == nullptr || !QMVVideoSizeIsValid(width, height) || options.quality < 1 ||
      options.quality > 100) {
    if (why != nullptr) *why = "a picture of that size or quality cannot be encoded";
    return false;
  }
  EncodeJob job;
  job.rgb = rgb;
  job.width = width;
  job.height = height;
  job.options = options;
  const bool ok = Encode(&job);
  if (ok) TakeBytes(job.bytes, job.size, out);
  if (!ok && why != nullptr) *why = job.error.message;
  return ok;
}

bool QMVHostDecodeJpeg(const void* data, std::uint32_t size, QMVHostDecoding decoding, std::vector<std::uint8_t>* out,
                       std::uint32_t* width, std::uint32_t* height, std::string* why) {
  if (data == nullptr || out == nullptr || width == nullptr || height == nullptr) {
    if (why != nullptr) *why = "nothing to decode into";
    return false;
  }
  DecodeJob job;
  job.data = data;
  job.size = size;
  job.decoding = decoding;
  job.out = out;
  const bool ok = Decode(&job);
  *width = job.width;
  *height = job.height;
  if (!ok && why != nullptr) *why = job.error.message;
  return ok;
}
