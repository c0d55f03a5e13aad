// SPDX-License-Identifier: MIT
// Writes a KML file of about the size asked for, in one of two shapes. "generated" (the default):
// folders of placemarks with names in several languages, short CDATA descriptions, extended data,
// points and gx:Track elements, LF line ends. "realistic": the mix of files exported by GIS tools
// and of the samples: CR LF line ends, shared styles and a schema, long HTML descriptions in CDATA,
// SchemaData fields, and geometry that is mostly long coordinate strings (line strings and polygon
// rings of hundreds of tuples, some written one tuple a line). Every character of both is in
// windows-1252, so that the bare libxml2 flattener writes the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kNames[] = {"Café de la Gare", "Zürich HB", "Señora Lucía's bakery", "Fjällstugan",
                              "Ponte São João",  "Old mill",  "Crossroads 12",         "Øresund view"};

void WritePlacemark(std::FILE* out, unsigned long n)
{
    const double lon = -9.5 + (n % 1000) * 0.013, lat = 38.7 + (n % 777) * 0.007;
    std::fprintf(out,
                 "      <Placemark id=\"p%lu\">\n"
                 "        <name>%s %lu</name>\n"
                 "        <description><![CDATA[<p>Stop <b>%lu</b> &amp; notes: open 08:00-18:00</p>]]></description>\n"
                 "        <styleUrl>#stop</styleUrl>\n"
                 "        <ExtendedData>\n"
                 "          <Data name=\"elevation\"><value>%lu</value></Data>\n"
                 "          <Data name=\"visited\"><value>%s</value></Data>\n"
                 "        </ExtendedData>\n",
                 n, kNames[n % 8], n, n, 100 + n % 900, n % 3 ? "yes" : "no");
    if (n % 10 == 0) {
        std::fputs("        <gx:Track>\n", out);
        for (int i = 0; i < 5; ++i) {
            std::fprintf(out,
                         "          <when>2024-05-%02dT10:%02d:00Z</when>\n"
                         "          <gx:coord>%.5f %.5f %d</gx:coord>\n",
                         1 + static_cast<int>(n % 28), i * 7, lon + i * 0.001, lat + i * 0.001, 40 + i);
        }
        std::fputs("        </gx:Track>\n", out);
    } else {
        std::fprintf(out, "        <Point><coordinates>%.6f,%.6f,0</coordinates></Point>\n", lon, lat);
    }
    std::fputs("      </Placemark>\n", out);
}

void WriteGenerated(std::FILE* out, long target)
{
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
               "  <Document>\n    <name>Benchmark</name>\n    <!-- generated -->\n",
               out);
    unsigned long n = 0;
    while (std::ftell(out) < target) {
        std::fprintf(out, "    <Folder>\n      <name>Day %lu</name>\n      <open>1</open>\n", n / 100);
        for (int i = 0; i < 100; ++i) {
            WritePlacemark(out, n++);
        }
        std::fputs("    </Folder>\n", out);
    }
    std::fputs("  </Document>\n</kml>\n", out);
}

// The realistic shape: every line ends in CR LF, so each line is written through this.
void Line(std::FILE* out, const std::string& text)
{
    std::fputs(text.c_str(), out);
    std::fputs("\r\n", out);
}

std::string Format(const char* format, auto... values)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

const char* const kRealisticNames[] = {
    "Trilho da Serra de Sintra", "Rue de la République", "Camino de Santiago, etapa", "Caminho do Pilar, Gaia",
    "Sentiero del Viandante",    "Ringstraße Abschnitt", "Río Manzanares margen",     "Øresundsstien nord"};

// A run of `count` tuples "lon,lat,alt", on one line (blank-separated) or one a line.
std::string Coordinates(unsigned long n, int count, bool oneALine)
{
    std::string text;
    double lon = -9.4 + (n % 900) * 0.011, lat = 38.75 + (n % 500) * 0.004;
    for (int i = 0; i < count; ++i) {
        // A step of -2 to 2 units: signed, as the unsigned count would wrap below zero.
        lon += 0.00013 * (static_cast<int>((i * 7 + n) % 5) - 2);
        lat += 0.00011 * (static_cast<int>((i * 3 + n) % 5) - 2);
        text += Format("%.7f,%.7f,%d", lon, lat, 20 + (i * 13 + static_cast<int>(n)) % 400);
        text += oneALine ? "\r\n            " : " ";
    }
    return text;
}

void WriteRealisticPlacemark(std::FILE* out, unsigned long n)
{
    Line(out, Format("    <Placemark id=\"r%lu\">", n));
    Line(out, Format("      <name>%s %lu</name>", kRealisticNames[n % 8], n));
    Line(out, "      <description><![CDATA[<table border=\"1\">\r\n<tr><th>Segment</th><td>" + std::to_string(n) +
                  "</td></tr>\r\n<tr><th>Surface</th><td>" + (n % 2 ? "asphalt" : "gravel, some steps") +
                  "</td></tr>\r\n<tr><th>Notes</th><td>Water at the chapel; the last 2&nbsp;km are exposed, "
                  "take a hat. Opening hours of the café: 09:00-19:00.</td></tr>\r\n</table>]]></description>");
    Line(out, Format("      <styleUrl>#%s</styleUrl>", n % 3 ? "track" : "area"));
    Line(out, "      <ExtendedData>");
    Line(out, "        <SchemaData schemaUrl=\"#Survey\">");
    Line(out, Format("          <SimpleData name=\"segment_id\">%lu</SimpleData>", n));
    Line(out, Format("          <SimpleData name=\"length_m\">%.1f</SimpleData>", 250.0 + (n % 97) * 31.7));
    Line(out, Format("          <SimpleData name=\"surveyed\">2024-0%lu-%02luT09:30:00Z</SimpleData>", 1 + n % 9,
                     1 + n % 28));
    Line(out,
         Format("          <SimpleData name=\"surveyor\">%s</SimpleData>", n % 2 ? "Begoña Muñoz" : "Jürgen Weiß"));
    Line(out, "        </SchemaData>");
    Line(out, "      </ExtendedData>");
    const unsigned long kind = n % 10;
    if (kind < 3) {
        Line(out, Format("      <Point><coordinates>%s</coordinates></Point>", Coordinates(n, 1, false).c_str()));
    } else if (kind < 8) {
        Line(out, "      <LineString>");
        Line(out, "        <tessellate>1</tessellate>");
        Line(out, "        <coordinates>" + Coordinates(n, 150 + static_cast<int>(n % 7) * 60, kind == 7) +
                      "</coordinates>");
        Line(out, "      </LineString>");
    } else {
        Line(out, "      <Polygon><outerBoundaryIs><LinearRing>");
        Line(out, "        <coordinates>" + Coordinates(n, 120, false) + "</coordinates>");
        Line(out, "      </LinearRing></outerBoundaryIs></Polygon>");
    }
    Line(out, "    </Placemark>");
}

void WriteRealistic(std::FILE* out, long target)
{
    Line(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Line(out, "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">");
    Line(out, "  <Document>");
    Line(out, "    <name>Survey of walking routes</name>");
    Line(out, "    <Style id=\"track\"><LineStyle><color>ff0000ff</color><width>3</width></LineStyle></Style>");
    Line(out, "    <Style id=\"area\"><PolyStyle><color>7f00ff00</color></PolyStyle></Style>");
    Line(out, "    <Schema name=\"Survey\" id=\"Survey\">");
    for (const char* field : {"segment_id", "length_m", "surveyed", "surveyor"}) {
        Line(out, Format("      <SimpleField type=\"string\" name=\"%s\"/>", field));
    }
    Line(out, "    </Schema>");
    unsigned long n = 0;
    while (std::ftell(out) < target) {
        Line(out, Format("    <Folder><name>Section %lu</name>", n / 50));
        for (int i = 0; i < 50; ++i) {
            WriteRealisticPlacemark(out, n++);
        }
        Line(out, "    </Folder>");
    }
    Line(out, "  </Document>");
    Line(out, "</kml>");
}

} // namespace

int main(int argc, char** argv)
{
    const bool realistic = argc == 4 && std::strcmp(argv[3], "realistic") == 0;
    if (argc != 3 && !realistic) {
        std::fprintf(stderr, "usage: generate_kml OUTPUT SIZE_MB [realistic]\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const long target = std::atol(argv[2]) * 1024L * 1024L;
    if (realistic) {
        WriteRealistic(out, target);
    } else {
        WriteGenerated(out, target);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
