/* Writes the JPEG seeds of fuzz/corpus/jpeg: small pictures in the forms
 * libjpeg reads differently (colour and grey, baseline and progressive,
 * subsampled or not, restart markers, CMYK).
 *   cc make_jpeg_seeds.c -ljpeg -o /tmp/make_jpeg_seeds && /tmp/make_jpeg_seeds fuzz/corpus/jpeg */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>

/* The `components` value must be the channel count of `space`, since it sizes the row buffer and
   drives the fill loop. A file that can't be opened ends the whole program with status 1. */
static void write_one(const char *dir, const char *name, int w, int h, int components, J_COLOR_SPACE space,
                      int progressive, int subsample, int restart) {
    char path[512];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE *out = fopen(path, "wb");
    if (!out) { perror(path); exit(1); }
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    /* The error handler goes in before the create call, which may already report through it. The
       standard one exits the process on a fatal error. */
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = components;
    c.in_color_space = space;
    /* Reads the input colour space, so that is set first, and it resets sampling and restart
       settings, so those follow. */
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    if (!subsample && components >= 3)
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    /* Counted in MCUs: at 4:2:0 an MCU covers 16x16 pixels, so a 32x16 picture with interval 1
       gets one marker, between its two MCUs. */
    c.restart_interval = (unsigned)restart;
    jpeg_start_compress(&c, TRUE);
    unsigned char *row = malloc((size_t)w * (size_t)components);
    for (int y = 0; y < h; ++y) {
        /* The sum wraps at 256: x=6, y=3, k=1 gives 222+33+80=335, stored as 79. */
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k) row[x * components + k] = (unsigned char)((x * 37 + y * 11 + k * 80) & 0xff);
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    /* Flushes the remaining output through the stdio stream, so it must come before fclose. */
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    free(row);
    fclose(out);
}

int main(int argc, char **argv) {
    const char *dir = argc > 1 ? argv[1] : ".";
    write_one(dir, "baseline_rgb_420.jpg", 16, 16, 3, JCS_RGB, 0, 1, 0);
    write_one(dir, "baseline_rgb_444.jpg", 9, 7, 3, JCS_RGB, 0, 0, 0);
    write_one(dir, "progressive_rgb.jpg", 24, 16, 3, JCS_RGB, 1, 1, 0);
    write_one(dir, "grey.jpg", 8, 8, 1, JCS_GRAYSCALE, 0, 0, 0);
    write_one(dir, "progressive_grey.jpg", 13, 5, 1, JCS_GRAYSCALE, 1, 0, 0);
    write_one(dir, "restarts.jpg", 32, 16, 3, JCS_RGB, 0, 1, 1);
    write_one(dir, "cmyk.jpg", 8, 8, 4, JCS_CMYK, 0, 0, 0);
    return 0;
}
