// Test probe for the HTML report, put into a copy of a report by the batch
// tests and run by headless Chromium (--dump-dom). It works the page as a
// person would, with pointer events and clicks, and writes what the page
// then shows into <pre id="pelmark-probe">, one "key value" line each:
//   error MESSAGE      any script error
//   fetched URL;...    what the page loaded from elsewhere (it should be
//                      nothing)
//   view NAME          the view the chart shows
//   views NAME;...     the views the page offers
//   counts TEXT        the line of counts above the chart
//   classes NAME;...   the class check boxes
//   axes XMIN XMAX YMIN YMAX
//   plot WIDTH HEIGHT SQUARE  the plot frame and a square, in pixels
//   points KEY;KEY...  the pairs of the drawn squares, in drawing order
//   hover TEXT         the tooltip over the square of data.pairs[hover]
//   box KEY;KEY...     the pairs the selection table lists after a drag
//   download NAME      the file name "Download selection (TSV)" offers
//   tsv TEXT           what "Download selection (TSV)" gives (\n as \\n)
//   lasso KEY;KEY...   the table after a lasso through the given corners
//   unchecked N        squares drawn after unticking the class `uncheck`
//   persons TEXT       the persons table as shown, header first, cells
//                      joined by tabs and rows by \\n ("" when hidden)
// A KEY is FID1,IID1,FID2,IID2. The location's hash asks for the actions:
// #view=V&hover=K&box=X0,X1,Y0,Y1&lasso=X,Y;X,Y;X,Y&uncheck=NAME (data
// units; the view, ibs or kinship, is chosen first).
(function () {
  'use strict';
  const out = [];
  window.addEventListener('error', function (e) { out.push('error ' + e.message); });

  const wait = function (ms) { return new Promise(function (done) { setTimeout(done, ms); }); };

  function finish() {
    const pre = document.createElement('pre');
    pre.id = 'pelmark-probe';
    pre.textContent = out.join('\n');
    document.body.appendChild(pre);
  }

  function pointer(type, x, y, buttons) {
    const target = document.elementFromPoint(x, y) || document.body;
    const init = {bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0,
                  buttons: buttons, pointerId: 1, pointerType: 'mouse', isPrimary: true};
    target.dispatchEvent(new PointerEvent('pointer' + type, init));
    target.dispatchEvent(new MouseEvent('mouse' + type, init));
  }

  async function run() {
    const params = new URLSearchParams(location.hash.slice(1));
    const data = JSON.parse(document.getElementById('pelmark-data').textContent);
    const chart = echarts.getInstanceByDom(document.getElementById('chart'));
    const rect = document.getElementById('chart').getBoundingClientRect();
    const toScreen = function (x, y) {
      const p = chart.convertToPixel({seriesId: 'pairs'}, [x, y]);
      return [rect.left + p[0], rect.top + p[1]];
    };
    const key = function (p) { return data.pairs[p].slice(0, 4).join(','); };
    const series = function () {
      return chart.getModel().getSeries().find(function (s) { return s.id === 'pairs'; });
    };
    const listed = function () {
      return Array.from(document.querySelectorAll('#selection tbody tr')).map(function (tr) {
        const cells = tr.querySelectorAll('td');
        const [f1, i1] = cells[0].textContent.split('->');
        const [f2, i2] = cells[1].textContent.split('->');
        return [f1, i1, f2, i2].join(',');
      }).join(';');
    };
    if (params.has('view')) {
      const select = document.getElementById('view');
      select.value = params.get('view');
      select.dispatchEvent(new Event('change'));
      await wait(100);
    }
    const view = document.getElementById('view').value;
    out.push('view ' + view);
    out.push('views ' + Array.from(document.querySelectorAll('#view option')).filter(
        function (option) { return !option.disabled; }).map(
        function (option) { return option.value; }).join(';'));
    out.push('fetched ' + performance.getEntriesByType('resource').map(function (entry) {
      return entry.name;
    }).join(';'));
    out.push('counts ' + document.getElementById('counts').textContent);
    out.push('classes ' + Array.from(document.querySelectorAll('#classes input')).map(
        function (box) { return box.dataset.className; }).join(';'));
    const axes = data.axes[view];
    out.push('axes ' + [axes.x.min, axes.x.max, axes.y.min, axes.y.max].join(' '));
    const grid = chart.getModel().getComponent('grid').coordinateSystem.getRect();
    out.push('plot ' + [grid.width, grid.height, data.plot.square].join(' '));
    const seriesData = series().getData();
    const drawn = [];
    for (let i = 0; i < seriesData.count(); i++) drawn.push(key(seriesData.getRawDataItem(i).value[2]));
    out.push('points ' + drawn.join(';'));
    const personsSection = document.getElementById('persons-section');
    out.push('persons ' + (personsSection === null || personsSection.hidden ? '' :
        Array.from(document.querySelectorAll('#persons tr')).map(function (tr) {
          return Array.from(tr.children).map(function (cell) { return cell.textContent; })
              .join('\t');
        }).join('\\n')));

    if (params.has('hover')) {
      const row = data.pairs[Number(params.get('hover'))];
      const col = data.columns;
      const at = toScreen(row[col.indexOf(view === 'ibs' ? 'IBS_MEAN' : 'KINSHIP')],
                          row[col.indexOf(view === 'ibs' ? 'IBS_SD' : 'IBS0_SHARE')]);
      pointer('move', at[0] + 1, at[1] + 1, 0);
      await wait(300);
      const tip = document.querySelector('.pelmark-tooltip');
      out.push('hover ' + (tip && tip.style.display !== 'none'
                               ? tip.innerText.replace(/\n/g, ' | ') : ''));
      pointer('move', rect.left + 2, rect.top + 2, 0);
    }
    if (params.has('box')) {
      const b = params.get('box').split(',').map(Number);
      const from = toScreen(b[0], b[3]);
      const to = toScreen(b[1], b[2]);
      pointer('down', from[0], from[1], 1);
      for (let s = 1; s <= 5; s++) {
        pointer('move', from[0] + (to[0] - from[0]) * s / 5, from[1] + (to[1] - from[1]) * s / 5,
                1);
      }
      pointer('up', to[0], to[1], 0);
      await wait(300);
      out.push('box ' + listed());
      // The download is caught on its way: the text its blob is made of,
      // and the file name of the link, which is not followed.
      let text = null, name = '';
      const RealBlob = window.Blob;
      window.Blob = function (parts, options) {
        text = parts.join('');
        return new RealBlob(parts, options);
      };
      HTMLAnchorElement.prototype.click = function () { name = this.download; };
      document.getElementById('download').click();
      out.push('download ' + name);
      out.push('tsv ' + (text === null ? '' : text.replace(/\n/g, '\\n')));
    }
    if (params.has('lasso')) {
      document.querySelector('input[name=tool][value=polygon]').click();
      await wait(100);
      const corners = params.get('lasso').split(';').map(function (c) {
        const xy = c.split(',').map(Number);
        return toScreen(xy[0], xy[1]);
      });
      corners.push(corners[0]);
      pointer('down', corners[0][0], corners[0][1], 1);
      for (let c = 1; c < corners.length; c++) {
        for (let s = 1; s <= 10; s++) {
          const a = corners[c - 1], b = corners[c];
          pointer('move', a[0] + (b[0] - a[0]) * s / 10, a[1] + (b[1] - a[1]) * s / 10, 1);
        }
      }
      pointer('up', corners[0][0], corners[0][1], 0);
      await wait(300);
      out.push('lasso ' + listed());
    }
    if (params.has('uncheck')) {
      document.querySelector('#classes input[data-class-name="' + params.get('uncheck') + '"]')
          .click();
      await wait(100);
      out.push('unchecked ' + series().getData().count());
    }
  }

  window.addEventListener('load', function () {
    wait(200).then(run).catch(function (e) { out.push('error ' + e); }).then(finish);
  });
})();
