// Prints the CAR v1 header the JavaScript CAR library (@ipld/car 5.4.7, an implementation
// independent of ours) writes for a root, as hex, for the table in test_car.cpp. Run once by
// hand in the folder of make_cid_vectors.mjs after "npm install @ipld/car@5.4.7":
//   node make_car_headers.mjs QmeqfRyS3vkku7n6krqC3DgGMex3x2sCpSeKMDmrG13QQq bafybei...
import { CarWriter } from '@ipld/car'
import { CID } from 'multiformats/cid'

async function headerHex (cidText) {
  const { writer, out } = CarWriter.create([CID.parse(cidText)])
  const chunks = []
  const reading = (async () => { for await (const c of out) chunks.push(c) })()
  await writer.close()
  await reading
  return Buffer.concat(chunks).toString('hex')
}
for (const cid of process.argv.slice(2)) console.log(`    {"${cid}", "${await headerHex(cid)}"},`)
