// Surfaces files whose B-scans are read straight from the text read exactly as the XML
// parser reads them, whatever the B-scans hold and wherever "<bscan" appears in the text.
#include "data/BScanDepthRows.h"
#include "data/LSurfaces.h"
#include "data/SurfaceGridXml.h"
#include "data/XmlFile.h"
#include "data/XmlReadResult.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/ResultXmlText.h"
#include "fixtures/StdoutCapture.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ResultXmlText;

// A surfaces file of 3 x 2 A-scans and two surfaces: the first with the B-scans given, the
// second written plainly.
std::string SurfacesText(const std::string& bscans, const std::string& beforeSurfaces = "",
                         const std::string& instance = "i")
{
  // The text is built through ResultXmlText with a "surfaces" root. beforeSurfaces lands ahead of
  // surface_size, and instance goes into the first surface's instance element unescaped, so either
  // can carry markup holding "<bscan". The second surface spreads one B-scan over lines broken by
  // newlines, a tab and a carriage return, and gives the other a negative, a zero and a positive
  // depth, so every case also has B-scans whose text is not compact.
  return ResultXmlText("surfaces",
                       beforeSurfaces + "<surface_size><x>3</x><z>2</z></surface_size><surface_num>2</surface_num>"
                       "<surface><label>10</label><name>ILM</name><instance>" + instance + "</instance>" +
                       bscans + "</surface><surface><label>20</label><name>BM</name><instance>j</instance>\n"
                       "  <bscan>\n    <y>7</y>\n\t<y>8</y>\r\n    <y>9</y>\n  </bscan>\n"
                       "  <bscan><y>-1</y><y>0</y><y>1</y></bscan></surface>");
}

// The depths as the parser's own tree gives them, without any row taken from the text.
std::vector<int32_t> DepthsThroughTheTree(const std::string& path)
{
  // Loads the file without BScanDepthRows and reads each surface child in turn with
  // ReadSurfaceDepths into points made by UndefinedSurfacePoints(1, size), so depths a B-scan
  // lacks keep that function's value, as they would in the reader. Depths are appended surface
  // after surface, the order the test expects LSurfaces to hold its points in.
  tinyxml2::XMLDocument document;
  EXPECT_EQ(xmlfile::Load(document, path), 0);
  const tinyxml2::XMLElement* root = document.RootElement();
  const SurfaceGridSize size = ReadSurfaceGridSize(*root);
  std::vector<int32_t> depths;
  for (const tinyxml2::XMLElement* surface = xmlfile::Child(root, "surface"); surface;
       surface = xmlfile::Next(surface)) {
    std::vector<Point3i> points = UndefinedSurfacePoints(1, size);
    ReadSurfaceDepths(surface, size, points.data());
    for (const Point3i& p : points)
      depths.push_back(p.y);
  }
  return depths;
}

std::vector<int32_t> DepthsOf(const LSurfaces& s)
{
  std::vector<int32_t> depths;
  for (const Point3i& p : s.points)
    depths.push_back(p.y);
  return depths;
}

TEST(BScanDepthRows, SurfacesReadAsTheParserReadsThem)
{
  const TempDir dir;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", SurfacesText("<bscan><y>1</y><y>-2</y><y>30</y></bscan><bscan>\n<y>4</y> <y>5</y>\t<y>6</y>\n</bscan>")},
      {"fewer and more depths than A-scans",
       SurfacesText("<bscan><y>1</y></bscan><bscan><y>4</y><y>5</y><y>6</y><y>7</y></bscan>")},
      {"white space inside a depth", SurfacesText("<bscan><y> 1</y><y>2 </y><y>3</y></bscan>")},
      {"a sign, a trailing letter", SurfacesText("<bscan><y>+1</y><y>2x</y><y>3</y></bscan>")},
      {"a number beyond int", SurfacesText("<bscan><y>12345678901</y><y>-12345678901</y><y>999999999</y></bscan>")},
      {"empty depths", SurfacesText("<bscan><y></y><y>2</y><y/></bscan><bscan><y>4</y><y/><y>6</y></bscan>")},
      {"empty B-scans", SurfacesText("<bscan></bscan><bscan/><bscan><y>1</y><y>2</y><y>3</y></bscan>")},
      {"an attribute", SurfacesText("<bscan id=\"0\"><y>1</y><y>2</y><y>3</y></bscan><bscan><y>4</y></bscan>")},
      {"another element among the depths", SurfacesText("<bscan><y>1</y><q/><y>2</y><y>3</y></bscan>")},
      {"an element inside a depth", SurfacesText("<bscan><y>1<b/></y><y>2</y><y>3</y></bscan>")},
      {"an element named alike", SurfacesText("<bscans><y>9</y></bscans><bscan><y>1</y><y>2</y><y>3</y></bscan>")},
      {"a B-scan in a comment",
       SurfacesText("<bscan><y>1</y><y>2</y><y>3</y></bscan>", "<!-- <bscan><y>9</y></bscan> -->")},
      {"a B-scan in character data",
       SurfacesText("<bscan><y>1</y><y>2</y><y>3</y></bscan>", "", "<![CDATA[<bscan><y>9</y></bscan>]]>")},
      {"a B-scan in an attribute",
       SurfacesText("<bscan><y>1</y><y>2</y><y>3</y></bscan>", "<note a=\"<bscan><y>9</y></bscan>\"/>")},
      {"B-scans outside the surfaces",
       SurfacesText("<bscan><y>1</y><y>2</y><y>3</y></bscan>", "<bscan><y>9</y><y>9</y><y>9</y></bscan>")},
  };
  // Each case is written to a file named after it and read through LSurfaces::ReadXml. The depths
  // must equal those the plain parse gives, whether the case's B-scans can be taken from the text
  // or must be left to the parser.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(std::string(c.what) + ".xml");
    ASSERT_TRUE(fixtures::WriteText(path, c.text));
    LSurfaces read;
    ASSERT_EQ(read.ReadXml(path), kXmlOk);
    EXPECT_EQ(DepthsOf(read), DepthsThroughTheTree(path));
    // Only in the character data case does the instance hold text that looks like a B-scan.
    // Reading it back unchanged shows that the markup inside CDATA was neither taken as a B-scan
    // nor altered.
    EXPECT_EQ(read.instance[0], c.what == std::string("a B-scan in character data") ? "<bscan><y>9</y></bscan>" : "i");
  }
}

// TakeRows runs on the raw text before parsing, and Bind runs on the parsed document after it;
// RowOf then answers for each element. A B-scan is taken, and left as an empty <bscan/>, only when
// it holds nothing but <y> children with plain integers. The one with an attribute and the one
// with a space inside a depth stay as written, and <bscanner/> is untouched though it begins with
// "<bscan".
TEST(BScanDepthRows, OnlyPlainBScansLeaveTheText)
{
  BScanDepthRows rows;
  const std::string compact =
      rows.TakeRows("<s><bscan> <y>1</y>\n<y>-2</y> </bscan><bscan a=\"1\"><y>3</y></bscan><bscan><y> 4</y></bscan>"
                    "<bscanner/><bscan><y>5</y></bscan></s>");
  EXPECT_EQ(compact, "<s><bscan/><bscan a=\"1\"><y>3</y></bscan><bscan><y> 4</y></bscan><bscanner/><bscan/></s>");
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(compact.c_str()), tinyxml2::XML_SUCCESS);
  ASSERT_TRUE(rows.Bind(document));
  const tinyxml2::XMLElement* bscan = document.RootElement()->FirstChildElement("bscan");
  // These are the four bscan elements in document order. The first and last were taken and give
  // their depths back, and the two left in the text give rows of count zero.
  const std::vector<int32_t> taken[] = {{1, -2}, {}, {}, {5}};
  for (const std::vector<int32_t>& expected : taken) {
    ASSERT_NE(bscan, nullptr);
    const BScanDepthRows::Row row = rows.RowOf(bscan);
    EXPECT_EQ(std::vector<int32_t>(row.depths, row.depths + row.count), expected);
    bscan = bscan->NextSiblingElement("bscan");
  }
}

// Text that ends inside a B-scan leaves it to the parser: nothing past the end is read, even
// where what lies there would complete it. Depths of more than nine digits are left too.
TEST(BScanDepthRows, ABScanCutShortOrTooLongIsLeftInTheText)
{
  const std::string whole = "<s><bscan><y>12</y><y>345</y></bscan></s>";
  // Each cut keeps the text up to and including the first place its marker appears. For example,
  // "<y>12" gives "<s><bscan><y>12", whose depth could still run on, and "</y></bsca" stops two
  // bytes before the closing tag ends. Every cut must come back unchanged.
  for (const std::string_view end : {"<y>1", "<y>12", "<y>12</y", "</y><y>", "<y>345</y>", "</y></bsca"}) {
    const std::string_view cut = std::string_view(whole).substr(0, whole.find(end) + end.size());
    SCOPED_TRACE(std::string(cut));
    BScanDepthRows rows;
    EXPECT_EQ(rows.TakeRows(cut), cut);
  }
  BScanDepthRows rows;
  // 1234567890 fits an int32 yet is left in the text, so the limit is the count of digits, nine,
  // not the value.
  const std::string tooLong = "<s><bscan><y>1234567890</y></bscan><bscan><y>123456789</y></bscan></s>";
  EXPECT_EQ(rows.TakeRows(tooLong), "<s><bscan><y>1234567890</y></bscan><bscan/></s>");
}

// A file that is not well-formed fails as it always did, with the parser's own words about
// the original text (its line numbers included).
TEST(BScanDepthRows, AMalformedFileFailsInTheParsersWords)
{
  const TempDir dir;
  const std::string path = dir.File("s.xml");
  std::string text = SurfacesText("<bscan><y>1</y><y>2</y><y>3</y></bscan>");
  // Inserting "<broken></surface>" before the last closing tag makes the tags mismatch. The second
  // surface's B-scans span several lines above it, so a report counted on compacted text would
  // give other line numbers than the plain load does.
  text.insert(text.rfind("</surface>"), "\n\n<broken></surface>");
  ASSERT_TRUE(fixtures::WriteText(path, text));
  std::string plainErr;
  {
    // The first load's capture is scoped to close before ReadXml's capture opens, so each text
    // holds one load's report.
    const StdoutCapture err(2);
    tinyxml2::XMLDocument document;
    EXPECT_EQ(xmlfile::Load(document, path), -1);
    plainErr = err.Text();
  }
  const StdoutCapture err(2);
  LSurfaces read;
  EXPECT_EQ(read.ReadXml(path), kXmlLoadFailed);
  EXPECT_EQ(err.Text(), plainErr);
  EXPECT_NE(plainErr.find("XML_ERROR_MISMATCHED_ELEMENT"), std::string::npos);
}

}  // namespace
